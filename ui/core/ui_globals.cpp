#include "ui/core/ui_globals.h"

#include "ui/core/render/render_factory.h"

namespace ui {

std::map<std::wstring, DWORD> UiGlobals::colorTable;
std::map<std::wstring, std::unique_ptr<FontRecord>> UiGlobals::fontTable;
std::wstring UiGlobals::defaultFontId;
std::unique_ptr<IRenderFactory> UiGlobals::renderFactory;

DWORD UiGlobals::ColorByName(const std::wstring& name) {
  auto found = colorTable.find(name);
  return found == colorTable.end() ? 0 : found->second;
}

FontRecord* UiGlobals::FontById(const std::wstring& id) {
  auto found = fontTable.find(id.empty() ? defaultFontId : id);
  return found == fontTable.end() ? nullptr : found->second.get();
}

}  // namespace ui
