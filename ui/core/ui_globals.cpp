#include "ui/core/ui_globals.h"

#include "base/path_text.h"
#include "ui/core/render/render_factory.h"

namespace ui {

std::wstring UiGlobals::resourceRoot;
std::vector<Window*> UiGlobals::liveWindows;
std::map<std::wstring, std::weak_ptr<ImageInfo>, ImageKeyLess> UiGlobals::imageCache;
std::map<std::wstring, DWORD> UiGlobals::colorTable;
std::map<std::wstring, std::wstring> UiGlobals::classTable;
std::map<std::wstring, std::unique_ptr<FontRecord>> UiGlobals::fontTable;
std::wstring UiGlobals::defaultFontId;
std::wstring UiGlobals::defaultDisabledTextColor = L"textdefaultdisablecolor";
std::wstring UiGlobals::defaultTextColor = L"textdefaultcolor";
std::unique_ptr<IRenderFactory> UiGlobals::renderFactory;
std::wstring UiGlobals::imageLanguage;
std::wstring UiGlobals::language = L"zh_CN";
std::wstring UiGlobals::channel = L"AppStore";
ImageDecodeFn UiGlobals::imageDecoder;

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

std::wstring UiGlobals::ImageKey(const std::wstring& path) { return ToBackslashPath(path); }

std::shared_ptr<ImageInfo> UiGlobals::CachedImage(const std::wstring& path) {
  auto found = imageCache.find(ImageKey(path));
  return found == imageCache.end() ? nullptr : found->second.lock();
}

namespace {

// Runs when the last holder lets go of a cached image: its entry leaves the cache.
void ReleaseCachedImage(ImageInfo* image) {
  if (image->cached && !image->path.empty()) {
    auto found = UiGlobals::imageCache.find(image->path);
    if (found != UiGlobals::imageCache.end() && found->second.expired()) UiGlobals::imageCache.erase(found);
  }
  delete image;
}

}  // namespace

std::shared_ptr<ImageInfo> UiGlobals::LoadImageInfo(const std::wstring& path) {
  const std::wstring key = ImageKey(path);
  if (std::shared_ptr<ImageInfo> cached = CachedImage(key)) return cached;
  if (!imageDecoder) return nullptr;
  std::unique_ptr<ImageInfo> decoded = imageDecoder(key);
  if (!decoded) return nullptr;
  decoded->path = key;
  decoded->cached = true;
  std::shared_ptr<ImageInfo> shared(decoded.release(), &ReleaseCachedImage);
  imageCache[key] = shared;
  return shared;
}

void UiGlobals::SetResourceRoot(const std::wstring& path) {
  resourceRoot = path;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') resourceRoot += L'\\';
}

DWORD UiGlobals::ColorByName(const std::wstring& name) {
  auto found = colorTable.find(name);
  return found == colorTable.end() ? 0 : found->second;
}

FontRecord* UiGlobals::FontById(const std::wstring& id) {
  auto found = fontTable.find(id.empty() ? defaultFontId : id);
  return found == fontTable.end() ? nullptr : found->second.get();
}

}  // namespace ui
