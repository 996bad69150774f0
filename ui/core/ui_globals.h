// The UI framework's process-wide state and the operations on it: start-up and shutdown, the
// render factory, the colour, font and class tables "global.xml" fills (read by every control
// and by the render layer), the list of live windows, the shared image cache, the cache of
// parsed widget layouts, reloading all of these after a language switch, and reading resource
// files from the resource archive or the disk. Static members only; UI thread only. The language
// table it loads is the process's LanguageTable (readable from any thread); the resource archive
// it reads is the one ResourceZip holds.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/control_factory.h"
#include "ui/core/image_info.h"

namespace ui {

class Box;
class IRenderFactory;
class LayoutBuilder;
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
// The framework's decoder: GDI+ over the archive entry of the key while the archive has one,
// over the file of the key otherwise.
std::unique_ptr<ImageInfo> DecodeImage(const std::wstring& key);

class UiGlobals {
 public:
  // Starts the framework on the UI thread: takes the render factory (the render layer's, over
  // GDI+), sets the resource root to `resourceFolder` + `themeFolder`, makes the process DPI
  // aware, starts GDI+, probes the font families, builds "global.xml" and loads the language
  // file of `language` ("lang\<code>.ini" below `resourceFolder`).
  static void Initialize(const std::wstring& resourceFolder, CreateControlFn hook, const std::wstring& themeFolder,
                         const std::wstring& language, std::unique_ptr<IRenderFactory> factory);
  // Builds "global.xml" of the resource root into the font, colour and class tables.
  static void LoadGlobalLayout();
  // After a language switch (`language` already holds the new code): drops fonts, colours,
  // classes and every decoded image, optionally moves the resource root, builds "global.xml"
  // and loads the language file again, calls `callback`, and repaints every live window.
  static void ReloadResources(const std::wstring& newResourceRoot, const std::function<void()>& callback);
  // The end of the UI thread: closes the archive, drops the render factory, forgets the live
  // windows, deletes the fonts and the memory DC and shuts GDI+ down.
  static void Shutdown();

  // Adds a font under `id` (an empty id becomes the table's size in decimal) unless the id is
  // taken; "system" and "button" stand for the probed families. Null when no font could be made.
  static HFONT AddFont(const std::wstring& id, const std::wstring& name, int32_t size, bool bold, bool underline,
                       bool italic, bool isDefault);
  static void RemoveAllFonts();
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

  // A new box built from a widget layout, owned by the caller, or null; the parsed layout is
  // kept for the next call of the same file.
  static Box* BuildBoxCached(const std::wstring& layoutFile, CreateControlFn hook);
  // Fills an existing box from a widget layout: the layout's first control element configures
  // the box and its children become the box's. The first parses the file afresh, the second
  // keeps the parsed layout.
  static void BuildIntoBox(Box* box, const std::wstring& layoutFile, CreateControlFn hook);
  static void BuildIntoBoxCached(Box* box, const std::wstring& layoutFile, CreateControlFn hook);

  // Closes the resource archive; nothing happens when none is open.
  static void CloseResourceZip();
  // The bytes of the archive entry a resource path names; false when no archive is open, the
  // path is empty or the entry is missing, empty or unreadable. Never falls back to the disk.
  static bool ReadZipEntry(const std::wstring& path, std::string& bytes);
  // A resource file: a relative path is taken below the resource root; the archive first, the
  // disk otherwise. False, with `bytes` unchanged, when neither has it.
  static bool ReadResourceFile(const std::wstring& path, std::string& bytes);

  static std::wstring resourceRoot;
  // Every window whose native handle is attached, in the order they were attached; not owned.
  static std::vector<Window*> liveWindows;
  static std::map<std::wstring, std::weak_ptr<ImageInfo>, ImageKeyLess> imageCache;
  static std::map<std::wstring, DWORD> colorTable;
  static std::map<std::wstring, std::wstring> classTable;
  static std::map<std::wstring, std::unique_ptr<FontRecord>> fontTable;
  static std::map<std::wstring, std::unique_ptr<LayoutBuilder>> layoutCache;
  // Asked by the layout builder for tags no control library registered.
  static CreateControlFn createControlHook;
  // The face names behind the font names "system" and "button", set before Initialize, and
  // whether Initialize could make a font of each.
  static std::wstring systemFontFamily;
  static std::wstring systemBoldFontFamily;
  static std::wstring systemItalicFontFamily;
  static std::wstring buttonFontFamily;
  static std::wstring buttonBoldFontFamily;
  static std::wstring buttonItalicFontFamily;
  static bool systemFontUsable;
  static bool systemBoldFontUsable;
  static bool systemItalicFontUsable;
  static bool buttonFontUsable;
  static bool buttonBoldFontUsable;
  static bool buttonItalicFontUsable;
  static std::wstring defaultFontId;
  // Colour names labels take when a layout sets none.
  static std::wstring defaultDisabledTextColor;
  static std::wstring defaultTextColor;
  static std::unique_ptr<IRenderFactory> renderFactory;
  static std::wstring imageLanguage;
  static std::wstring language;
  static std::wstring channel;
  // How images are decoded: GDI+ over the archive entry or the file; replaced by tests.
  static ImageDecodeFn imageDecoder;
  // The folder of the language files ("resources\\"), as Initialize was given it.
  static std::wstring resourceFolder;
  static ULONG_PTR gdiplusToken;
  // A memory DC compatible with the screen; GDI+ fonts are made against it.
  static HDC memoryDc;
};

}  // namespace ui
