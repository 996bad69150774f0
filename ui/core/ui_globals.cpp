/*
 * Holds the process-wide state the interface draws on, such as fonts, colours, images and layouts,
 * with the calls that load, look up and drop it. Initialize works in dependency order: resource
 * root and DPI, then GDI+ and the memory DC, then the font probes, the global layout and the
 * language. An image request becomes a key, is looked up among weak references and on a miss goes
 * to the decoder, which tries the resource zip before the disk. Layouts are cached as builders
 * that make new controls for each request. The tables are plain statics without a lock, so they
 * must not be used from several threads at once.
 */
#include "ui/core/ui_globals.h"

#include <objidl.h>

#include <cstring>
#include <utility>

#include "base/path_text.h"
#include "ui/core/box.h"
#include "ui/core/box_kinds.h"
#include "ui/core/control.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/language_file.h"
#include "ui/core/language_table.h"
#include "ui/core/layout_builder.h"
#include "ui/core/render/render_factory.h"
#include "ui/core/resource_file.h"
#include "ui/core/resource_zip.h"
#include "ui/core/window.h"
#include "ui/core/zip_entry_path.h"

namespace ui {

using namespace Gdiplus::DllExports;

std::wstring UiGlobals::resourceRoot;
std::vector<Window*> UiGlobals::liveWindows;
// Weak references: the cache finds an image that somebody still holds but does not keep it alive.
std::map<std::wstring, std::weak_ptr<ImageInfo>, ImageKeyLess> UiGlobals::imageCache;
std::map<std::wstring, DWORD> UiGlobals::colorTable;
std::map<std::wstring, std::wstring> UiGlobals::classTable;
std::map<std::wstring, std::unique_ptr<FontRecord>> UiGlobals::fontTable;
// Keeps builders, not controls, so one parsed layout can serve many builds.
std::map<std::wstring, std::unique_ptr<LayoutBuilder>> UiGlobals::layoutCache;
CreateControlFn UiGlobals::createControlHook;
std::wstring UiGlobals::systemFontFamily;
std::wstring UiGlobals::systemBoldFontFamily;
std::wstring UiGlobals::systemItalicFontFamily;
std::wstring UiGlobals::buttonFontFamily;
std::wstring UiGlobals::buttonBoldFontFamily;
std::wstring UiGlobals::buttonItalicFontFamily;
bool UiGlobals::systemFontUsable = false;
bool UiGlobals::systemBoldFontUsable = false;
bool UiGlobals::systemItalicFontUsable = false;
bool UiGlobals::buttonFontUsable = false;
bool UiGlobals::buttonBoldFontUsable = false;
bool UiGlobals::buttonItalicFontUsable = false;
std::wstring UiGlobals::defaultFontId;
std::wstring UiGlobals::defaultDisabledTextColor = L"textdefaultdisablecolor";
std::wstring UiGlobals::defaultTextColor = L"textdefaultcolor";
std::unique_ptr<IRenderFactory> UiGlobals::renderFactory;
std::wstring UiGlobals::imageLanguage;
std::wstring UiGlobals::language = L"zh_CN";
std::wstring UiGlobals::channel = L"AppStore";
ImageDecodeFn UiGlobals::imageDecoder = &DecodeImage;
std::wstring UiGlobals::resourceFolder;
ULONG_PTR UiGlobals::gdiplusToken = 0;
// The device context for GDI+ font creation. It exists from Initialize to Shutdown, so fonts must
// be added between the two.
HDC UiGlobals::memoryDc = nullptr;

namespace {

constexpr const wchar_t* kGlobalLayout = L"global.xml";
// The face used when a "system" or "button" family cannot be used.
constexpr const wchar_t* kFallbackFontFamily = L"\u5FAE\u8F6F\u96C5\u9ED1";
// Added to the stock font's weight, not put in its place.
constexpr LONG kBoldWeightIncrease = 700;

// The stock GUI font supplies the fields that callers leave alone. Its character set is replaced
// by the default one, so that it does not steer the choice of face.
LOGFONTW DefaultGuiLogFont() {
  LOGFONTW font = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
  font.lfCharSet = DEFAULT_CHARSET;
  return font;
}

void SetFaceName(LOGFONTW& font, const std::wstring& family) {
  // The face name field holds 32 characters with its terminator, so a longer family name is cut to
  // 31.
  const size_t length = std::min(family.size(), static_cast<size_t>(LF_FACESIZE - 1));
  std::wmemcpy(font.lfFaceName, family.data(), length);
  font.lfFaceName[length] = L'\0';
}

// Creating a font is the test itself: a family that GDI+ refuses is marked unusable, and
// FontFamilyFor then avoids it.
bool CanMakeGdiPlusFont(const LOGFONTW& font) {
  Gdiplus::GpFont* made = nullptr;
  if (GdipCreateFontFromLogfontW(UiGlobals::memoryDc, &font, &made) != Gdiplus::Ok || !made) return false;
  GdipDeleteFont(made);
  return true;
}

// Probes one group's regular, bold and italic families in that order on one LOGFONTW: the bold
// probe's weight stays for the italic probe.
void ProbeFontGroup(const std::wstring* families[3], bool* usable[3]) {
  LOGFONTW font = DefaultGuiLogFont();
  font.lfHeight = -12;
  for (int i = 0; i < 3; ++i) {
    // A family without a name keeps its usable flag as it was, false at startup, so its style gets
    // the fallback face.
    if (families[i]->empty()) continue;
    SetFaceName(font, *families[i]);
    if (i == 1) font.lfWeight += kBoldWeightIncrease;
    if (i == 2) font.lfItalic = 1;
    *usable[i] = CanMakeGdiPlusFont(font);
  }
}

// Reads the family names once, during Initialize, so they must be set before that call to have an
// effect.
void ProbeFontFamilies() {
  const std::wstring* system[3] = {&UiGlobals::systemFontFamily, &UiGlobals::systemBoldFontFamily,
                                   &UiGlobals::systemItalicFontFamily};
  bool* systemUsable[3] = {&UiGlobals::systemFontUsable, &UiGlobals::systemBoldFontUsable,
                           &UiGlobals::systemItalicFontUsable};
  ProbeFontGroup(system, systemUsable);
  const std::wstring* button[3] = {&UiGlobals::buttonFontFamily, &UiGlobals::buttonBoldFontFamily,
                                   &UiGlobals::buttonItalicFontFamily};
  bool* buttonUsable[3] = {&UiGlobals::buttonFontUsable, &UiGlobals::buttonBoldFontUsable,
                           &UiGlobals::buttonItalicFontUsable};
  ProbeFontGroup(button, buttonUsable);
}

// The face for a font name: "system" and "button" pick their group's family by style when it
// could be used, the fallback face when not; any other name is a face itself.
std::wstring FontFamilyFor(const std::wstring& name, bool bold, bool italic) {
  auto pick = [&](const std::wstring& regular, bool regularUsable, const std::wstring& boldFamily, bool boldUsable,
                  const std::wstring& italicFamily, bool italicUsable) -> std::wstring {
    // Bold is tested first, so a bold italic font takes the bold family; AddFont still sets the
    // italic flag on it.
    if (bold) return boldUsable ? boldFamily : kFallbackFontFamily;
    if (italic) return italicUsable ? italicFamily : kFallbackFontFamily;
    return regularUsable ? regular : kFallbackFontFamily;
  };
  if (name == L"system") {
    return pick(UiGlobals::systemFontFamily, UiGlobals::systemFontUsable, UiGlobals::systemBoldFontFamily,
                UiGlobals::systemBoldFontUsable, UiGlobals::systemItalicFontFamily, UiGlobals::systemItalicFontUsable);
  }
  if (name == L"button") {
    return pick(UiGlobals::buttonFontFamily, UiGlobals::buttonFontUsable, UiGlobals::buttonBoldFontFamily,
                UiGlobals::buttonBoldFontUsable, UiGlobals::buttonItalicFontFamily, UiGlobals::buttonItalicFontUsable);
  }
  return name;
}

// The generic sans-serif font at the unscaled size, when the named one cannot be made.
bool MakeFallbackFont(int32_t size, bool bold, bool underline, bool italic, HFONT& font, Gdiplus::GpFont*& gdiplusFont) {
  // Looked up on the first call and kept for later ones, a failure included. GDI+ must be running
  // by then.
  static Gdiplus::GpFontFamily* sansSerif = [] {
    Gdiplus::GpFontFamily* family = nullptr;
    GdipGetGenericFontFamilySansSerif(&family);
    return family;
  }();
  if (!sansSerif) return false;
  // The GDI+ style bits: 1 bold, 2 italic, 4 underline, so bold with underline is 5.
  const INT style = (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0);
  if (GdipCreateFont(sansSerif, static_cast<Gdiplus::REAL>(size), style, Gdiplus::UnitPoint, &gdiplusFont) !=
          Gdiplus::Ok ||
      !gdiplusFont) {
    gdiplusFont = nullptr;
    return false;
  }
  LOGFONTW logFont = {};
  Gdiplus::GpGraphics* graphics = nullptr;
  bool haveLogFont = false;
  // The GDI font is derived from the GDI+ one so that both describe the same face. The conversion
  // needs a graphics object because a LOGFONT height depends on the device's resolution.
  if (GdipCreateFromHDC(UiGlobals::memoryDc, &graphics) == Gdiplus::Ok && graphics) {
    haveLogFont = GdipGetLogFontW(gdiplusFont, graphics, &logFont) == Gdiplus::Ok;
    GdipDeleteGraphics(graphics);
  }
  font = haveLogFont ? CreateFontIndirectW(&logFont) : nullptr;
  // Callers get both fonts or neither, so the GDI+ font is given back when its GDI partner cannot
  // be made.
  if (!font) {
    GdipDeleteFont(gdiplusFont);
    gdiplusFont = nullptr;
    return false;
  }
  return true;
}

// Clearing the handles makes a second call on the same record harmless.
void DeleteFontRecord(FontRecord& record) {
  if (record.font) DeleteObject(record.font);
  if (record.gdiplusFont) GdipDeleteFont(record.gdiplusFont);
  record.font = nullptr;
  record.gdiplusFont = nullptr;
}

void LoadLanguage() {
  LanguageTable::Instance().SetLanguage(UiGlobals::language);
  LoadLanguageFile(UiGlobals::resourceFolder, UiGlobals::language);
}

// Decodes image bytes through a COM stream over a global memory block, as GDI+ reads them.
std::unique_ptr<ImageInfo> DecodeImageBytes(const std::string& bytes, const std::wstring& key) {
  // The block must be movable, as CreateStreamOnHGlobal requires.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, bytes.size());
  if (!block) return nullptr;
  void* memory = GlobalLock(block);
  if (!memory) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(memory, bytes.data(), bytes.size());
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // With TRUE the stream owns the block and frees it on its last release. That is why the failure
  // paths free it by hand and the success path does not.
  if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK || !stream) {
    GlobalFree(block);
    return nullptr;
  }
  Gdiplus::GpBitmap* bitmap = nullptr;
  const bool decoded = GdipCreateBitmapFromStream(stream, &bitmap) == Gdiplus::Ok && bitmap;
  // Gives up this function's own reference; GDI+ holds its own while the bitmap still needs the
  // stream.
  stream->Release();
  return decoded ? LoadImageFrames(bitmap, key) : nullptr;
}

}  // namespace

// An entry that is in the zip but cannot be decoded is not the end: the same key is then tried as
// a file path on disk. Null means that both failed.
std::unique_ptr<ImageInfo> DecodeImage(const std::wstring& key) {
  std::string bytes;
  if (UiGlobals::ReadZipEntry(key, bytes)) {
    if (std::unique_ptr<ImageInfo> image = DecodeImageBytes(bytes, key)) return image;
  }
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromFile(key.c_str(), &bitmap) != Gdiplus::Ok || !bitmap) return nullptr;
  return LoadImageFrames(bitmap, key);
}

// Orders by length first, then from the last character back. Image paths tend to share a long
// beginning, so a difference near the end is found sooner. For example "ya" sorts before "xb",
// because a is less than b. The order is not alphabetical, but two keys are equal just when they
// are identical, case included.
bool ImageKeyLess::operator()(const std::wstring& a, const std::wstring& b) const {
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t i = a.size(); i-- > 0;) {
    // Compared as 16-bit code units, as the keys are on Windows.
    const uint16_t x = static_cast<uint16_t>(a[i]);
    const uint16_t y = static_cast<uint16_t>(b[i]);
    if (x != y) return x < y;
  }
  return false;
}

void UiGlobals::Initialize(const std::wstring& folder, CreateControlFn hook, const std::wstring& themeFolder,
                           const std::wstring& languageCode, std::unique_ptr<IRenderFactory> factory) {
  renderFactory = std::move(factory);
  resourceFolder = folder;
  // The two parts are joined as they are, so the separator between them must come from the caller;
  // SetResourceRoot adds just the closing one.
  SetResourceRoot(folder + themeFolder);
  createControlHook = std::move(hook);
  // The hook is read when a layout is built, not captured here, so a later change to
  // createControlHook takes effect.
  ChildBox::SetLayoutFileBuilder([](const std::wstring& file) { return BuildBoxCached(file, createControlHook); });

  DpiScale& dpi = DpiScale::Instance();
  // A scale that was enabled earlier is kept.
  if (!dpi.IsEnabled()) {
    // The launcher declares itself per-monitor DPI aware, so the screen's DPI is the scale.
    HDC screen = GetDC(nullptr);
    const int screenDpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    dpi.SetEnabled(true);
    // 96 DPI is the unscaled Windows default, used when the screen cannot be asked.
    dpi.SetDpi(screenDpi > 0 ? screenDpi : 96);
  }

  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr);
  HDC screen = GetDC(nullptr);
  // A null screen is acceptable here: the call then makes a context that matches the current
  // screen.
  memoryDc = CreateCompatibleDC(screen);
  if (screen) ReleaseDC(nullptr, screen);

  // Needs GDI+ and memoryDc from above, and must come before fonts are added, since AddFont reads
  // the usable flags.
  ProbeFontFamilies();
  LoadGlobalLayout();
  language = languageCode;
  LoadLanguage();
}

// Builds the global layout for its side effects: the window is a temporary and the control that
// comes back is deleted at once.
void UiGlobals::LoadGlobalLayout() {
  Window window;
  LayoutBuilder builder;
  delete builder.Build(kGlobalLayout, nullptr, &window, nullptr, nullptr);
}

// Drops the old resources before loading the new ones. Font handles and FontRecord pointers
// obtained earlier are invalid after this call. The callback runs once the new resources and
// language are loaded but before the windows are invalidated, so changes it makes show in the same
// repaint. An empty root reloads from the current one.
void UiGlobals::ReloadResources(const std::wstring& newResourceRoot, const std::function<void()>& callback) {
  RemoveAllFonts();
  colorTable.clear();
  classTable.clear();
  // Controls let go of their images before the cache is emptied. An image that is still held
  // elsewhere stays alive, and just its cache entry goes.
  for (Window* window : liveWindows) {
    if (Control* root = window->GetRoot()) root->ClearImageCache();
  }
  imageCache.clear();
  if (!newResourceRoot.empty()) SetResourceRoot(newResourceRoot);
  LoadGlobalLayout();
  LoadLanguage();
  if (callback) callback();
  for (Window* window : liveWindows) {
    if (Control* root = window->GetRoot()) root->Invalidate();
  }
}

// Fonts must go before GDI+ shuts down, because deleting a GDI+ font needs the library running.
// The window list is emptied, but the windows themselves are not destroyed here. The context and
// token are reset, so a second call does not release them twice.
void UiGlobals::Shutdown() {
  CloseResourceZip();
  renderFactory.reset();
  liveWindows.clear();
  RemoveAllFonts();
  if (memoryDc) DeleteDC(memoryDc);
  memoryDc = nullptr;
  if (gdiplusToken) Gdiplus::GdiplusShutdown(gdiplusToken);
  gdiplusToken = 0;
}

HFONT UiGlobals::AddFont(const std::wstring& requestedId, const std::wstring& name, int32_t size, bool bold,
                         bool underline, bool italic, bool isDefault) {
  // An empty id becomes the current number of fonts: with three in the table the new one is "3".
  const std::wstring id = requestedId.empty() ? std::to_wstring(fontTable.size()) : requestedId;
  const std::wstring family = FontFamilyFor(name, bold, italic);
  const int32_t scaledSize = DpiScale::Instance().ScaleInt(size);

  LOGFONTW logFont = DefaultGuiLogFont();
  SetFaceName(logFont, family);
  // A negative height asks for the character height rather than the cell height, so a scaled size
  // of 18 becomes -18.
  logFont.lfHeight = -scaledSize;
  if (bold) logFont.lfWeight += kBoldWeightIncrease;
  if (underline) logFont.lfUnderline = 1;
  if (italic) logFont.lfItalic = 1;
  HFONT font = CreateFontIndirectW(&logFont);
  Gdiplus::GpFont* gdiplusFont = nullptr;
  if (GdipCreateFontFromLogfontW(memoryDc, &logFont, &gdiplusFont) != Gdiplus::Ok) gdiplusFont = nullptr;
  // A record needs the GDI and the GDI+ font together. If one fails, the other is deleted and the
  // fallback makes a matching pair, from the unscaled size because it works in points.
  if (!font || !gdiplusFont) {
    if (font) DeleteObject(font);
    if (gdiplusFont) GdipDeleteFont(gdiplusFont);
    font = nullptr;
    gdiplusFont = nullptr;
    if (!MakeFallbackFont(size, bold, underline, italic, font, gdiplusFont)) return nullptr;
  }

  auto record = std::make_unique<FontRecord>();
  record->font = font;
  record->gdiplusFont = gdiplusFont;
  // The record names the family that was chosen above, even when the generic fallback supplied the
  // font.
  record->faceName = family;
  record->size = scaledSize;
  record->bold = bold;
  record->underline = underline;
  record->italic = italic;
  if (!fontTable.count(id)) {
    fontTable.emplace(id, std::move(record));
  } else {
    // The id keeps its first font.
    DeleteFontRecord(*record);
  }
  if (isDefault) defaultFontId = id;
  return font;
}

// The fonts are freed by hand first, because clearing the table destroys the records but not the
// handles in them.
void UiGlobals::RemoveAllFonts() {
  for (auto& entry : fontTable) DeleteFontRecord(*entry.second);
  fontTable.clear();
}

// Spellings with forward slashes and backslashes must meet in one cache entry, hence the
// normalising. The key also depends on whether the zip is open, so opening or closing it can
// change the key for the same path.
std::wstring UiGlobals::ImageKey(const std::wstring& path) {
  const std::wstring key = ToBackslashPath(path);
  return ResourceZip::IsOpen() ? ToZipEntryPath(key) : key;
}

// Looks without loading: null means that the path was not cached or that its last holder is gone.
std::shared_ptr<ImageInfo> UiGlobals::CachedImage(const std::wstring& path) {
  auto found = imageCache.find(ImageKey(path));
  return found == imageCache.end() ? nullptr : found->second.lock();
}

namespace {

// Runs when the last holder lets go of a cached image. Its entry leaves the cache only while it
// is the one this image was stored under: after a reload, a newer image may hold the key.
void ReleaseCachedImage(ImageInfo* image) {
  // While this deleter runs, the image's own weak entry has already expired. An entry that still
  // locks therefore belongs to a newer image under the same key and must stay.
  if (image->cached && !image->path.empty()) {
    auto found = UiGlobals::imageCache.find(image->path);
    if (found != UiGlobals::imageCache.end() && found->second.expired()) UiGlobals::imageCache.erase(found);
  }
  delete image;
}

}  // namespace

std::shared_ptr<ImageInfo> UiGlobals::LoadImageInfo(const std::wstring& path) {
  const std::wstring key = ImageKey(path);
  auto found = imageCache.find(key);
  if (found != imageCache.end()) {
    // An entry whose image is gone falls through to a new decode, and the assignment below
    // overwrites it.
    if (std::shared_ptr<ImageInfo> cached = found->second.lock()) return cached;
  }
  if (!imageDecoder) return nullptr;
  std::unique_ptr<ImageInfo> decoded = imageDecoder(key);
  if (!decoded) return nullptr;
  // The path and the cached flag are set before the image is shared, because the deleter reads
  // both to find the entry to erase.
  decoded->path = key;
  decoded->cached = true;
  std::shared_ptr<ImageInfo> shared(decoded.release(), &ReleaseCachedImage);
  imageCache[key] = shared;
  return shared;
}

// Callers append relative names directly, so the root must end in a separator: "skins\blue"
// becomes "skins\blue\". An empty path stays empty rather than turning into the root of the drive.
void UiGlobals::SetResourceRoot(const std::wstring& path) {
  resourceRoot = path;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') resourceRoot += L'\\';
}

// An unknown name gives 0, which a caller cannot tell from a colour stored as 0.
DWORD UiGlobals::ColorByName(const std::wstring& name) {
  auto found = colorTable.find(name);
  return found == colorTable.end() ? 0 : found->second;
}

// An empty id means the default font. The pointer stays valid while other fonts are added, as the
// table holds each record by its own allocation, but not past RemoveAllFonts.
FontRecord* UiGlobals::FontById(const std::wstring& id) {
  auto found = fontTable.find(id.empty() ? defaultFontId : id);
  return found == fontTable.end() ? nullptr : found->second.get();
}

namespace {

// The box a build without a parent made; a control that is no box is deleted.
Box* TakeBox(Control* built) {
  // Ownership is held until the cast succeeds, so a control of another kind is deleted on return;
  // a null build gives null.
  std::unique_ptr<Control> owned(built);
  Box* box = dynamic_cast<Box*>(owned.get());
  if (box) owned.release();
  return box;
}

}  // namespace

// Each call makes a new box, which the caller owns. On a hit the kept builder builds from its
// document without going back to the file.
Box* UiGlobals::BuildBoxCached(const std::wstring& layoutFile, CreateControlFn hook) {
  auto found = layoutCache.find(layoutFile);
  if (found != layoutCache.end()) {
    return TakeBox(found->second->BuildFromDocument(std::move(hook), nullptr, nullptr, nullptr));
  }
  auto builder = std::make_unique<LayoutBuilder>();
  Box* box = TakeBox(builder->Build(layoutFile, std::move(hook), nullptr, nullptr, nullptr));
  // A failed build is not cached, so the next request tries the file again.
  if (box) layoutCache[layoutFile] = std::move(builder);
  return box;
}

// Builds with the box as parent and its window as owner. The builder is dropped afterwards, so
// each call reads the layout anew.
void UiGlobals::BuildIntoBox(Box* box, const std::wstring& layoutFile, CreateControlFn hook) {
  if (!box) return;
  LayoutBuilder builder;
  builder.Build(layoutFile, std::move(hook), box->OwnerWindow(), nullptr, box);
}

void UiGlobals::BuildIntoBoxCached(Box* box, const std::wstring& layoutFile, CreateControlFn hook) {
  if (!box) return;
  auto found = layoutCache.find(layoutFile);
  if (found != layoutCache.end()) {
    found->second->BuildFromDocument(std::move(hook), box->OwnerWindow(), nullptr, box);
    return;
  }
  auto builder = std::make_unique<LayoutBuilder>();
  // The builder is kept just when the build returned a control, as in BuildBoxCached; both share
  // one cache, so either can serve the other's later requests.
  if (builder->Build(layoutFile, std::move(hook), box->OwnerWindow(), nullptr, box)) {
    layoutCache[layoutFile] = std::move(builder);
  }
}

void UiGlobals::CloseResourceZip() { ResourceZip::Close(); }

// Reads into a local string first, so the caller's bytes stay untouched when the result is false.
bool UiGlobals::ReadZipEntry(const std::wstring& path, std::string& bytes) {
  if (path.empty() || !ResourceZip::IsOpen()) return false;
  std::string read;
  // An empty entry reads as missing, as an empty memory block cannot be locked.
  if (!ResourceZip::ReadEntry(path, read) || read.empty()) return false;
  bytes = std::move(read);
  return true;
}

bool UiGlobals::ReadResourceFile(const std::wstring& path, std::string& bytes) {
  // The ui:: is needed: inside the class the bare name would find this member instead of the free
  // function.
  return ui::ReadResourceFile(resourceRoot, path, bytes);
}

}  // namespace ui
