// The UI framework's process-wide state: the render factory, the colour table and the font
// table, read by every control and by the render layer. Static members only; UI thread only.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <map>
#include <memory>
#include <string>

namespace ui {

class IRenderFactory;

// One font of the font table: the GDI font and the same font for GDI+ drawing. The table owns
// both handles; removing a font from it deletes them (DeleteObject, GdipDeleteFont).
struct FontRecord {
  HFONT font = nullptr;
  std::wstring faceName;
  int size = 0;  // character height in pixels, DPI-scaled
  bool bold = false;
  bool underline = false;
  bool italic = false;
  TEXTMETRICW textMetrics = {};
  Gdiplus::GpFont* gdiplusFont = nullptr;
};

class UiGlobals {
 public:
  // Colour name to ARGB; 0 (fully transparent) for a name the table does not hold.
  static DWORD ColorByName(const std::wstring& name);
  // The font record of the id, not owned; an empty id stands for the default font id; null
  // for an unknown id.
  static FontRecord* FontById(const std::wstring& id);

  static std::map<std::wstring, DWORD> colorTable;
  static std::map<std::wstring, std::unique_ptr<FontRecord>> fontTable;
  static std::wstring defaultFontId;
  static std::unique_ptr<IRenderFactory> renderFactory;
};

}  // namespace ui
