// The UI framework's process-wide state: the render factory, the colour table and the font
// table, read by every control and by the render layer, and the list of live windows. Static
// members only; UI thread only.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/image_info.h"

namespace ui {

class IRenderFactory;
class Window;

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

// The order of image keys in the image cache: shorter keys first; keys of equal length are
// compared from their last character backwards (paths of one folder differ near the end).
struct ImageKeyLess {
  bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// Decodes the image file or archive entry a key names; null when it cannot be decoded.
using ImageDecodeFn = std::function<std::unique_ptr<ImageInfo>(const std::wstring& key)>;

class UiGlobals {
 public:
  // Colour name to ARGB; 0 (fully transparent) for a name the table does not hold.
  static DWORD ColorByName(const std::wstring& name);
  // The font record of the id, not owned; an empty id stands for the default font id; null
  // for an unknown id.
  static FontRecord* FontById(const std::wstring& id);

  // The key of an image path: "/" becomes "\\" and doubled separators collapse.
  static std::wstring ImageKey(const std::wstring& path);
  // The cached image of the path while something still holds it; never decodes.
  static std::shared_ptr<ImageInfo> CachedImage(const std::wstring& path);
  // The cached image, or a newly decoded one that is then shared through the cache; empty when
  // it cannot be decoded. The cache never keeps an image alive by itself: the entry goes when
  // the last holder lets go.
  static std::shared_ptr<ImageInfo> LoadImageInfo(const std::wstring& path);
  // Stores the path with "\\" appended unless it is empty or ends in a separator.
  static void SetResourceRoot(const std::wstring& path);

  static std::wstring resourceRoot;
  // Every window whose native handle is attached, in the order they were attached; not owned.
  static std::vector<Window*> liveWindows;
  static std::map<std::wstring, std::weak_ptr<ImageInfo>, ImageKeyLess> imageCache;
  static std::map<std::wstring, DWORD> colorTable;
  static std::map<std::wstring, std::wstring> classTable;
  static std::map<std::wstring, std::unique_ptr<FontRecord>> fontTable;
  static std::wstring defaultFontId;
  // Colour names labels take when a layout sets none.
  static std::wstring defaultDisabledTextColor;
  static std::wstring defaultTextColor;
  static std::unique_ptr<IRenderFactory> renderFactory;
  static std::wstring imageLanguage;
  static std::wstring language;
  static std::wstring channel;
  // How images are decoded; set when the framework starts (GDI+), replaced by tests.
  static ImageDecodeFn imageDecoder;
};

}  // namespace ui
