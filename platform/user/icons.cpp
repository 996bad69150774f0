// Icons: LoadImageW for the executable's icon resources, DestroyIcon, and the icons a window
// shows. An icon resource is carried as a whole icon file (the resource type "ICON"); its
// images are PNG (as Windows stores large icons) or 32-bit bitmaps with their alpha.
#include "platform/user/icons.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/gdi/image_decoders.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/module.h"
#include "platform/user/desktop.h"

using platform::FailWith;

namespace platform::user {
namespace {

struct Icon {
  IconPixels pixels;
  // A shared icon stays loaded when DestroyIcon is called on it.
  bool shared = false;
};

// The mutex guards both maps and the counter. Every handle in the shared map also has its entry in
// icons. Handles are counted up rather than made from addresses, so a destroyed icon's handle is
// not given to a later one.
struct IconTable {
  std::mutex mutex;
  std::map<HICON, std::shared_ptr<const Icon>> icons;
  std::map<std::tuple<WORD, int, int>, HICON> shared;  // (resource id, cx, cy) -> icon
  uintptr_t next = 0x1C0001;
};

IconTable& Icons() {
  static IconTable* table = new IconTable();  // outlives every thread that may still ask
  return *table;
}

// Both readers assemble little-endian values byte by byte, so the data may lie at any alignment:
// 0x28 0x00 reads as 40.
uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Read32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

// One image as the file's directory lists it. The data pointer points into the file's bytes and
// owns nothing, so those bytes must outlive the entry. Width and height serve only to choose an
// image; decoding takes the size from the image itself.
struct IconEntry {
  int width = 0;
  int height = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// The images of an icon file; empty when its directory does not fit the file.
std::vector<IconEntry> ReadDirectory(const uint8_t* file, size_t size) {
  std::vector<IconEntry> entries;
  if (size < 6 || Read16(file) != 0 || Read16(file + 2) != 1) return entries;
  const size_t count = Read16(file + 4);
  // The directory is a 6-byte header and 16 bytes per image, so three images need at least 54
  // bytes.
  if (count == 0 || 6 + count * 16 > size) return entries;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = file + 6 + i * 16;
    const uint32_t bytes = Read32(entry + 8);
    const uint32_t offset = Read32(entry + 12);
    // Subtracting from the size keeps the sum of offset and length from wrapping. In a 100-byte
    // file, offset 90 with 20 bytes fails because only 10 remain. One bad entry rejects the whole
    // file.
    if (offset > size || bytes > size - offset || bytes == 0) return {};
    // The directory has one byte for each dimension, in which 0 means 256.
    entries.push_back({entry[0] ? entry[0] : 256, entry[1] ? entry[1] : 256, file + offset, bytes});
  }
  return entries;
}

// A PNG image, or a 32-bit bottom-up bitmap whose header gives twice the height (the colour
// rows, then a mask that the alpha makes redundant).
cairo_surface_t* DecodeEntry(const IconEntry& entry) {
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (entry.size >= 8 && std::memcmp(entry.data, kPngSignature, 8) == 0) {
    gdi::DecodedImage image;
    if (gdi::DecodeImage(entry.data, entry.size, image) != gdi::DecodeResult::Ok || image.frames.empty()) return nullptr;
    cairo_surface_t* surface = image.frames.front();
    // The frame leaves the list because the caller takes it over and destroys it, as it does a
    // bitmap's surface.
    image.frames.erase(image.frames.begin());
    return surface;
  }
  if (entry.size < 40 || Read32(entry.data) < 40) return nullptr;
  const int32_t width = static_cast<int32_t>(Read32(entry.data + 4));
  const int32_t height = static_cast<int32_t>(Read32(entry.data + 8)) / 2;
  const uint32_t headerSize = Read32(entry.data);
  // Only uncompressed 32-bit images pass. Width is tested before it is used as a divisor, and
  // dividing avoids overflow in the size check: a 32 by 32 image after a 40-byte header needs 4136
  // bytes, since (4136 - 40) / 4 / 32 gives 32 rows.
  if (Read16(entry.data + 14) != 32 || Read32(entry.data + 16) != 0 || width <= 0 || height <= 0 || width > 256 ||
      height > 256 || headerSize > entry.size || (entry.size - headerSize) / 4 / width < static_cast<size_t>(height)) {
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo reports failure through an error surface rather than null, so the status has to be
  // asked.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  const uint8_t* rows = entry.data + headerSize;
  for (int y = 0; y < height; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
    // The file stores the bottom row first, so output row 0 reads input row height - 1.
    const uint8_t* in = rows + static_cast<size_t>(height - 1 - y) * width * 4;
    for (int x = 0; x < width; ++x) {
      const uint32_t a = in[x * 4 + 3];
      // Cairo's ARGB32 wants colours premultiplied by alpha. Adding 127 rounds to the nearest
      // value: colour 200 at alpha 128 gives 25727 / 255, which is 100.
      const auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
      out[x] = a << 24 | scale(in[x * 4 + 2]) << 16 | scale(in[x * 4 + 1]) << 8 | scale(in[x * 4]);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// The image to draw at cx by cy: the same size, else the smallest larger one, else the largest.
const IconEntry* ChooseEntry(const std::vector<IconEntry>& entries, int cx, int cy) {
  const IconEntry* best = nullptr;
  for (const IconEntry& entry : entries) {
    // Given images of 16, 32 and 48, a request for 24 picks 32 and one for 64 picks 48. A request
    // of 0 by 0 makes every image large enough, so the smallest wins. On equal areas the earlier
    // entry stays.
    const bool large = entry.width >= cx && entry.height >= cy;
    if (!best) {
      best = &entry;
      continue;
    }
    const bool bestLarge = best->width >= cx && best->height >= cy;
    if (large && (!bestLarge || entry.width * entry.height < best->width * best->height)) best = &entry;
    if (!large && !bestLarge && entry.width * entry.height > best->width * best->height) best = &entry;
  }
  return best;
}

bool ToPixels(cairo_surface_t* image, int width, int height, IconPixels& pixels) {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(target);
  cairo_scale(cr, static_cast<double>(width) / cairo_image_surface_get_width(image),
              static_cast<double>(height) / cairo_image_surface_get_height(image));
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Replaces the target's pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  const bool ok = cairo_surface_status(target) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    pixels.width = width;
    pixels.height = height;
    pixels.argb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      // Copied row by row because the surface's stride may be wider than the pixels, while the
      // result is packed tightly.
      std::memcpy(pixels.argb.data() + static_cast<size_t>(y) * width,
                  cairo_image_surface_get_data(target) + y * cairo_image_surface_get_stride(target), width * 4u);
    }
  }
  cairo_surface_destroy(target);
  return ok;
}

// Takes the table's mutex itself, so a caller must not already hold it; std::mutex is not
// recursive.
HICON Register(std::shared_ptr<const Icon> icon) {
  IconTable& table = Icons();
  std::lock_guard<std::mutex> lock(table.mutex);
  HICON handle = reinterpret_cast<HICON>(table.next++);
  table.icons[handle] = std::move(icon);
  return handle;
}

}  // namespace

bool IconImage(HICON icon, IconPixels& pixels) {
  IconTable& table = Icons();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.icons.find(icon);
  if (found == table.icons.end()) return false;
  // Copied under the lock, so the caller's pixels stay valid after the icon is destroyed.
  pixels = found->second->pixels;
  return true;
}

HICON WindowIcon(HWND window, WPARAM which) {
  KernelLock lock = LockKernel();
  return WindowIconHeld(window, which);
}

HICON WindowIconHeld(HWND window, WPARAM which) {
  auto record = FindWindowRecord(window);
  if (!record) return nullptr;
  const bool big = which == ICON_BIG;
  // Only the window's icon of the requested size counts here. A window with just a big icon of its
  // own shows its class's icon when asked for the small one.
  if (HICON own = big ? record->bigIcon : record->smallIcon) return own;
  if (!record->windowClass) return nullptr;
  const WNDCLASSEXW& info = record->windowClass->info;
  HICON first = big ? info.hIcon : info.hIconSm;
  return first ? first : (big ? info.hIconSm : info.hIcon);
}

}  // namespace platform::user

namespace user = platform::user;

HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (type != IMAGE_ICON || !IS_INTRESOURCE(name) || cx < 0 || cy < 0) {
    FailWith(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!platform::IsExecutableModule(reinterpret_cast<HMODULE>(instance))) {
    FailWith(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  // A size still 0 after this means the chosen image's own size, which is filled in when the
  // pixels are made.
  if (flags & LR_DEFAULTSIZE) {
    if (cx == 0) cx = GetSystemMetrics(SM_CXICON);
    if (cy == 0) cy = GetSystemMetrics(SM_CYICON);
  }
  user::IconTable& table = user::Icons();
  // The key holds the size after defaults are applied, so asking for the default size and naming
  // that same size yield one handle. The lock is dropped before the slow decoding.
  if (flags & LR_SHARED) {
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.shared.find({id, cx, cy});
    if (found != table.shared.end()) return found->second;
  }
  HRSRC resource = FindResourceW(nullptr, name, L"ICON");
  if (!resource) return nullptr;  // FindResourceW said why
  const auto* file = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, resource)));
  const std::vector<user::IconEntry> entries = user::ReadDirectory(file, SizeofResource(nullptr, resource));
  const user::IconEntry* entry = user::ChooseEntry(entries, cx, cy);
  // An unreadable directory gives no entries, hence no entry and no image, and ends in
  // ERROR_INVALID_DATA below.
  cairo_surface_t* image = entry ? user::DecodeEntry(*entry) : nullptr;
  auto icon = std::make_shared<user::Icon>();
  const bool drawn = image && user::ToPixels(image, cx ? cx : cairo_image_surface_get_width(image),
                                             cy ? cy : cairo_image_surface_get_height(image), icon->pixels);
  if (image) cairo_surface_destroy(image);
  if (!drawn) {
    FailWith(ERROR_INVALID_DATA);
    return nullptr;
  }
  // Has to be set before the icon enters the table, which holds it as const.
  icon->shared = (flags & LR_SHARED) != 0;
  if (!icon->shared) return user::Register(std::move(icon));
  std::lock_guard<std::mutex> lock(table.mutex);
  auto [at, added] = table.shared.try_emplace({id, cx, cy}, nullptr);
  // The null placeholder is replaced under the same lock, so no other thread sees it. Register
  // cannot be used here because it would lock the mutex again.
  if (added) {
    at->second = reinterpret_cast<HICON>(table.next++);
    table.icons[at->second] = std::move(icon);
  }
  return at->second;  // another thread may have loaded it meanwhile: one handle either way
}

BOOL WINAPI DestroyIcon(HICON icon) {
  user::IconTable& table = user::Icons();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.icons.find(icon);
  if (found == table.icons.end()) return FailWith(ERROR_INVALID_HANDLE);
  // Destroying a shared icon succeeds but leaves it in place, since other callers may hold the
  // same handle.
  if (!found->second->shared) table.icons.erase(found);
  return TRUE;
}
