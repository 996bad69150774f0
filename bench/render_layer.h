// What the window benchmarks share: GDI+ started, the real render layer installed as the
// framework's render factory with the benchmark's colours (and the "latin" font when asked),
// all undone at the end; and the messages a closed window leaves behind handled.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <map>
#include <memory>
#include <string>

#include "ui/core/ui_globals.h"
#include "ui/render/render_factory_gdiplus.h"

namespace bench {

class RenderLayer {
 public:
  RenderLayer(std::map<std::wstring, DWORD> colors, bool latinFont) : latinFont_(latinFont) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    ui::UiGlobals::renderFactory = std::make_unique<ui::RenderFactory_GdiPlus>();
    ui::UiGlobals::colorTable = std::move(colors);
    if (latinFont_) ui::UiGlobals::AddFont(L"latin", L"DejaVu Sans", 14, false, false, false, true);
  }
  ~RenderLayer() {
    if (latinFont_) ui::UiGlobals::RemoveAllFonts();
    ui::UiGlobals::renderFactory.reset();
    ui::UiGlobals::colorTable.clear();
    Gdiplus::GdiplusShutdown(token_);
  }
  RenderLayer(const RenderLayer&) = delete;
  RenderLayer& operator=(const RenderLayer&) = delete;

 private:
  ULONG_PTR token_ = 0;
  bool latinFont_;
};

// Handles what is left in the thread's queue, such as the messages of a destroyed window.
inline void DrainMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace bench
