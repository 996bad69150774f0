/*
 * Keeps the registry of live GDI objects and does the cairo and fontconfig work behind the GDI
 * calls. A handle is an object's address, and it counts as valid only while that address is in the
 * registry, so objects are registered before their handle is given out and unregistered before
 * they are freed. Pixels lie in plain memory wrapped by cairo surfaces. Drawing therefore runs
 * from BeginDrawing, through an optional source set by SetBitmapSource, to FinishDrawing, with the
 * DC's bitmap unchanged in between. Font faces are resolved to family names through a cache that
 * is emptied when fonts are added.
 */
#include "platform/gdi/gdi_objects.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_set>

#include "platform/gdi/installed_fonts.h"
#include "platform/kernel/large_memory.h"
#include "platform/kernel/text.h"

namespace platform::gdi {
namespace {

// The largest surface the stand-in makes: cairo's own limit per side, and 512 MiB of pixels.
constexpr int kMaxSide = 32767;
// The side limit alone would allow over 4 GB. 16384 by 8192 pixels at 4 bytes each is exactly this
// limit and still passes.
constexpr int64_t kMaxBytes = int64_t{512} << 20;

std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

// The set is allocated once and not destroyed, so handles can still be looked up while static
// objects are being torn down. Hold RegistryLock while using it.
std::unordered_set<GdiObject*>& Live() {
  static auto* live = new std::unordered_set<GdiObject*>;
  return *live;
}

// A live handle of another kind gives null, just like a dead one, so the cast is made only after
// the kind has matched.
template <class T>
T* FindKind(HGDIOBJ handle, ObjectKind kind) {
  GdiObject* object = Find(handle);
  return object && object->kind == kind ? static_cast<T*>(object) : nullptr;
}

}  // namespace

// The surfaces point into the pixel memory, so they go before it. The size given to FreeLarge
// repeats the one allocated in NewBitmap. Pixels the bitmap does not own are left to their owner.
Bitmap::~Bitmap() {
  if (surface) cairo_surface_destroy(surface);
  if (opaqueSurface) cairo_surface_destroy(opaqueSurface);
  if (ownsBits) FreeLarge(bits, static_cast<size_t>(Stride()) * height);
}

// A second view of the same bytes in which cairo ignores the alpha byte and treats each pixel as
// opaque. It is made on first use and belongs to the bitmap, so callers must not destroy it.
cairo_surface_t* Bitmap::OpaqueSurface() {
  if (!opaqueSurface) {
    opaqueSurface = cairo_image_surface_create_for_data(bits, CAIRO_FORMAT_RGB24, width, height, Stride());
  }
  return opaqueSurface;
}

// Frees the current clip and the clips of states that were saved and not restored. Selected
// bitmaps and fonts are not owned and survive; only the pixel view made by CreateDCOverPixels goes
// with its DC.
DeviceContext::~DeviceContext() {
  if (state.clip) cairo_region_destroy(state.clip);
  for (DeviceState& level : saved) {
    if (level.clip) cairo_region_destroy(level.clip);
  }
  if (pixelsView) {
    Unregister(pixelsView);
    delete pixelsView;
  }
}

void Register(GdiObject* object) {
  std::lock_guard<std::mutex> hold(RegistryLock());
  Live().insert(object);
}

void Unregister(GdiObject* object) {
  std::lock_guard<std::mutex> hold(RegistryLock());
  Live().erase(object);
}

// The address is only compared, not followed, so a stale or made-up handle is simply not found. An
// address that has since been reused by a new object does resolve, to that new object.
GdiObject* Find(HGDIOBJ handle) {
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> hold(RegistryLock());
  auto* object = static_cast<GdiObject*>(handle);
  return Live().count(object) ? object : nullptr;
}

Bitmap* FindBitmap(HGDIOBJ handle) { return FindKind<Bitmap>(handle, ObjectKind::Bitmap); }
Font* FindFont(HGDIOBJ handle) { return FindKind<Font>(handle, ObjectKind::Font); }
Region* FindRegion(HGDIOBJ handle) { return FindKind<Region>(handle, ObjectKind::Region); }
DeviceContext* FindDC(HDC handle) { return FindKind<DeviceContext>(handle, ObjectKind::DeviceContext); }

// Returns null for a size out of range or a failed allocation. The result is not registered:
// callers that hand out a handle register it, while the blit snapshot stays private.
std::unique_ptr<Bitmap> NewBitmap(int width, int height, bool topDown) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  // Widened before multiplying, because 32767 x 32767 x 4 does not fit in 32 bits.
  const int64_t bytes = int64_t{width} * height * 4;
  if (bytes > kMaxBytes) return nullptr;
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->bits = static_cast<uint8_t*>(AllocateLarge(static_cast<size_t>(bytes)));
  if (!bitmap->bits) return nullptr;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->topDown = topDown;
  bitmap->surface =
      cairo_image_surface_create_for_data(bitmap->bits, CAIRO_FORMAT_ARGB32, width, height, bitmap->Stride());
  // The bitmap's destructor releases both the failed surface and the pixels.
  if (cairo_surface_status(bitmap->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  return bitmap;
}

// Created and registered on first use, then shared by the whole process. The stock flag keeps
// DeleteObject from freeing it and lets many memory DCs hold it at the same time.
Bitmap* StockBitmap() {
  static Bitmap* stock = [] {
    Bitmap* bitmap = NewBitmap(1, 1, true).release();
    bitmap->bitsPerPixel = 1;
    bitmap->stock = true;
    Register(bitmap);
    return bitmap;
  }();
  return stock;
}

Font* StockGuiFont() {
  static Font* stock = [] {
    auto* font = new Font;
    font->stock = true;
    // A negative lfHeight asks for a character height of 11 units rather than a cell height.
    font->logfont.lfHeight = -11;
    font->logfont.lfWeight = FW_NORMAL;
    font->logfont.lfCharSet = DEFAULT_CHARSET;
    std::wcscpy(font->logfont.lfFaceName, L"MS Shell Dlg");
    Register(font);
    return font;
  }();
  return stock;
}

// The caller keeps ownership of the pixels, which must stay valid until the DC is deleted or
// retargeted. The bitmap object wrapping them belongs to the DC and is freed by its destructor.
HDC CreateDCOverPixels(void* bits, int width, int height) {
  if (!bits || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bits = static_cast<uint8_t*>(bits);
  bitmap->ownsBits = false;
  bitmap->stock = true;  // belongs to the DC, never deleted through a handle
  bitmap->surface =
      cairo_image_surface_create_for_data(bitmap->bits, CAIRO_FORMAT_ARGB32, width, height, bitmap->Stride());
  auto* dc = new DeviceContext;
  dc->pixelsView = bitmap.get();
  dc->state.bitmap = bitmap.release();
  // Marking the bitmap as held makes SelectObject refuse it for any other DC.
  dc->state.bitmap->selectedInto = dc;
  dc->state.font = StockGuiFont();
  Register(dc->state.bitmap);
  Register(dc);
  return reinterpret_cast<HDC>(dc);
}

// Points an existing DC at new pixels, for instance after a size change. The Bitmap object is
// reused, so the DC handle, its font, clip, origin and saved states remain as they were. On false
// nothing has changed.
bool RetargetDCOverPixels(HDC handle, void* bits, int width, int height) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !dc->pixelsView || !bits || width <= 0 || height <= 0 || width > kMaxSide ||
      height > kMaxSide) {
    return false;
  }
  Bitmap* bitmap = dc->pixelsView;
  // Both surfaces are bound to the old memory and size. The opaque one is reset to null so that
  // OpaqueSurface builds it again over the new pixels when next needed.
  cairo_surface_destroy(bitmap->surface);
  if (bitmap->opaqueSurface) cairo_surface_destroy(bitmap->opaqueSurface);
  bitmap->opaqueSurface = nullptr;
  bitmap->bits = static_cast<uint8_t*>(bits);
  bitmap->width = width;
  bitmap->height = height;
  bitmap->surface =
      cairo_image_surface_create_for_data(bitmap->bits, CAIRO_FORMAT_ARGB32, width, height, bitmap->Stride());
  return true;
}

// Returns a context that takes logical coordinates, or null when the DC has no bitmap. Each
// non-null result must go to FinishDrawing with the same DC.
cairo_t* BeginDrawing(DeviceContext* dc) {
  Bitmap* bitmap = dc ? dc->state.bitmap : nullptr;
  if (!bitmap || !bitmap->surface) return nullptr;
  // Pixels may have been written directly through the bitmap's memory since cairo last looked.
  cairo_surface_mark_dirty(bitmap->surface);
  cairo_t* cr = cairo_create(bitmap->surface);
  // Turns the y axis over for bottom-up storage: with height 10, logical row 0 covers 10 to 9 in
  // memory, which is the last stored row.
  if (!bitmap->topDown) {
    cairo_translate(cr, 0, bitmap->height);
    cairo_scale(cr, 1, -1);
  }
  // The clip is applied after the flip but before the window origin, so its rectangles are in
  // device pixels and do not move when the origin changes.
  if (dc->state.clip) {
    const int count = cairo_region_num_rectangles(dc->state.clip);
    for (int i = 0; i < count; ++i) {
      cairo_rectangle_int_t rect;
      cairo_region_get_rectangle(dc->state.clip, i, &rect);
      cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    }
    cairo_clip(cr);  // an empty region clips everything away
  }
  cairo_translate(cr, -dc->state.windowOrigin.x, -dc->state.windowOrigin.y);
  return cr;
}

// The flush completes pending drawing, so code that reads the bits directly sees the result.
void FinishDrawing(DeviceContext* dc, cairo_t* cr) {
  cairo_destroy(cr);
  cairo_surface_flush(dc->state.bitmap->surface);
}

// Makes the given part of a surface the source, stretched over the destination rectangle. dw and
// dh must not be zero; negative values mirror the picture.
void SetSurfaceSource(cairo_t* cr, cairo_surface_t* surface, bool flipRows, double sx, double sy, double sw,
                      double sh, double dx, double dy, double dw, double dh, cairo_filter_t filter) {
  const int surfaceHeight = cairo_image_surface_get_height(surface);
  // Rows of a bottom-up surface are stored from the bottom: the part lies mirrored in memory.
  const double memoryY = flipRows ? surfaceHeight - sy - sh : sy;
  // Together with the pad extend mode below, limiting the source to this part keeps a smoothing
  // filter from mixing in neighbouring pixels at its edges. In a bottom-up surface 100 rows high,
  // rows 10 to 29 start at memory row 100 - 10 - 20 = 70.
  cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, sx, memoryY, sw, sh);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
  // The pattern holds its own reference to the part, as the context later does to the pattern, so
  // the local ones are dropped.
  cairo_surface_destroy(part);
  // A pattern matrix leads from destination to source, hence source over destination. With dx 10,
  // dw 40 and sw 20 the factor is 0.5, and x 30 reads source column (30 - 10) * 0.5 = 10.
  const double xx = sw / dw;
  const double yy = sh / dh;
  cairo_matrix_t matrix;
  if (flipRows) {
    // For flipped rows the top edge dy maps to sh and the bottom edge dy + dh to 0, which undoes
    // the mirroring in memory.
    cairo_matrix_init(&matrix, xx, 0, 0, -yy, -dx * xx, sh + dy * yy);
  } else {
    cairo_matrix_init(&matrix, xx, 0, 0, yy, -dx * xx, -dy * yy);
  }
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, filter);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
}

void SetBitmapSource(cairo_t* cr, Bitmap* bitmap, bool opaque, double sx, double sy, double sw, double sh,
                     double dx, double dy, double dw, double dh, cairo_filter_t filter) {
  // The two surfaces share bytes but not cairo's knowledge of them, so the one about to be read
  // has to be told of changes made through the other or through the bits.
  cairo_surface_mark_dirty(bitmap->surface);
  cairo_surface_t* surface = opaque ? bitmap->OpaqueSurface() : bitmap->surface;
  cairo_surface_mark_dirty(surface);
  SetSurfaceSource(cr, surface, !bitmap->topDown, sx, sy, sw, sh, dx, dy, dw, dh, filter);
}

// Builds the region one pixel row at a time, shortening rows beside the corners. The corners in
// either order are accepted, an empty size gives an empty region, and the caller must destroy the
// result.
cairo_region_t* RoundRectRegion(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  cairo_region_t* region = cairo_region_create();
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  // As on Windows, a rounded region stops one pixel short of its right and bottom edges.
  right -= 1;
  bottom -= 1;
  const int width = right - left;
  const int height = bottom - top;
  if (width <= 0 || height <= 0) return region;
  // A corner ellipse is limited to the rectangle's size, and a negative one counts as zero, which
  // gives square corners.
  const double rx = std::clamp(ellipseWidth, 0, width) / 2.0;
  const double ry = std::clamp(ellipseHeight, 0, height) / 2.0;
  for (int y = top; y < bottom; ++y) {
    const double rowCenter = y + 0.5;
    double distance = 0;  // from the corner ellipses' centre row, for rows beside the corners
    if (rowCenter < top + ry) distance = top + ry - rowCenter;
    if (rowCenter > bottom - ry) distance = rowCenter - (bottom - ry);
    int inset = 0;
    if (distance > 0 && ry > 0) {
      const double ratio = std::min(1.0, distance / ry);
      // The ellipse equation gives the gap at both ends of the row. For corners (0, 0) and (11,
      // 11) with a 10 by 10 ellipse, both radii are 5; row 0 has distance 4.5, ratio 0.9 and inset
      // 3, leaving columns 3 to 6.
      inset = static_cast<int>(std::lround(rx - rx * std::sqrt(1.0 - ratio * ratio)));
    }
    const cairo_rectangle_int_t row = {left + inset, y, width - 2 * inset, 1};
    // Rounding can use up a narrow row: at width 2, an inset of 1 leaves nothing to add.
    if (row.width > 0) cairo_region_union_rectangle(region, &row);
  }
  return region;
}

namespace {
// Atomic because FontGeneration reads it without the lock under which ResolveFontFamily raises it.
std::atomic<int> fontGeneration{0};

// The string is copied because the value belongs to the pattern. A pattern without a family gives
// an empty string.
std::string FirstFamilyOf(const FcPattern* pattern) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &value) != FcResultMatch) return std::string();
  return reinterpret_cast<char*>(value);
}

// The first family name of the first face in a font file. A file added to fontconfig's
// application fonts was scanned then, so its face is taken from there: scanning a font
// collection again means opening it and reading the character map of its first face, which
// for the CJK collections costs milliseconds per name resolved.
std::string FirstFamilyOfFontFile(const std::string& file) {
  // This set belongs to fontconfig's configuration and must not be freed here, unlike the queried
  // pattern below.
  if (FcFontSet* added = FcConfigGetFonts(nullptr, FcSetApplication)) {
    // The newest entry first: a file replaced and added again keeps its old entry too.
    for (int i = added->nfont - 1; i >= 0; --i) {
      FcChar8* path = nullptr;
      int index = -1;
      if (FcPatternGetString(added->fonts[i], FC_FILE, 0, &path) == FcResultMatch &&
          FcPatternGetInteger(added->fonts[i], FC_INDEX, 0, &index) == FcResultMatch && index == 0 &&
          file == reinterpret_cast<char*>(path)) {
        return FirstFamilyOf(added->fonts[i]);
      }
    }
  }
  int count = 0;
  FcPattern* query = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count);
  if (!query) return std::string();
  std::string family = FirstFamilyOf(query);
  FcPatternDestroy(query);
  return family;
}
}  // namespace

// The number changes when ResolveFontFamily has picked up added fonts, so a caller can compare it
// to tell whether names it resolved earlier may be out of date.
int FontGeneration() { return fontGeneration.load(); }

// Tries the cache, then an installed font file for the face, then the generic names, then
// fontconfig's own match. An empty result means that none of them knows the face.
std::string ResolveFontFamily(const std::wstring& face) {
  static std::mutex lock;
  static auto* resolved = new std::map<std::wstring, std::string>;
  const bool fontsAdded = AddInstalledFontsToFontconfig() > 0;
  std::lock_guard<std::mutex> hold(lock);
  if (fontsAdded) {
    ++fontGeneration;
    // New fonts can change earlier answers, including the empty ones, which are cached too.
    resolved->clear();
  }
  auto known = resolved->find(face);
  if (known != resolved->end()) return known->second;

  std::string family;
  const std::string name = Utf8FromWide(face);
  const std::string file = InstalledFontFileForFace(face);
  if (!file.empty()) family = FirstFamilyOfFontFile(file);
  // These are aliases rather than real families. The name comparison after FcFontMatch would
  // reject them, because the match carries the name of the actual font.
  static const char* const kGenericFamilies[] = {"sans-serif", "serif", "monospace", "sans", "mono"};
  for (const char* generic : kGenericFamilies) {
    if (family.empty() && strcasecmp(name.c_str(), generic) == 0) family = name;
  }
  if (family.empty() && !name.empty()) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* value = nullptr;
      // FcFontMatch returns the closest font even when the face is absent, so its result counts
      // only if one of its family names equals the requested one, ignoring case. A substitute
      // under another name leaves the family empty.
      for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        if (strcasecmp(reinterpret_cast<char*>(value), name.c_str()) == 0) family = name;
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  (*resolved)[face] = family;
  return family;
}

}  // namespace platform::gdi
