// The GDI objects of the stand-in: bitmaps over cairo image surfaces, fonts, regions and
// device contexts. Handles are pointers to these objects; every live object is registered, so
// a stale or foreign handle is refused instead of followed.
//
// A 32-bit bitmap's memory is exactly what Windows gives a 32-bit DIB: rows of B, G, R, A
// bytes, top row first for a top-down DIB and bottom row first for a bottom-up one. cairo
// draws into the same memory (its ARGB32 format has this layout); for a bottom-up bitmap the
// drawing and reading helpers flip the rows.
#pragma once

#include <cairo.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gdi {

enum class ObjectKind { Bitmap, Font, Region, DeviceContext };

struct GdiObject {
  explicit GdiObject(ObjectKind kind) : kind(kind) {}
  virtual ~GdiObject() = default;
  const ObjectKind kind;
  bool stock = false;  // never deleted
};

struct Bitmap : GdiObject {
  Bitmap() : GdiObject(ObjectKind::Bitmap) {}
  ~Bitmap() override;

  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  bool topDown = true;
  bool dibSection = false;
  uint8_t* bits = nullptr;  // width * 4 bytes per row, rows packed
  bool ownsBits = true;
  cairo_surface_t* surface = nullptr;  // ARGB32 over `bits`
  cairo_surface_t* opaqueSurface = nullptr;  // RGB24 over `bits` (alpha ignored), on demand
  struct DeviceContext* selectedInto = nullptr;

  int Stride() const { return width * 4; }
  // The first byte of the row `y` counted from the top.
  uint8_t* TopRow(int y) const { return bits + static_cast<size_t>(topDown ? y : height - 1 - y) * Stride(); }
  cairo_surface_t* OpaqueSurface();
};

struct Font : GdiObject {
  Font() : GdiObject(ObjectKind::Font) {}
  LOGFONTW logfont = {};
};

struct Region : GdiObject {
  Region() : GdiObject(ObjectKind::Region), region(cairo_region_create()) {}
  explicit Region(cairo_region_t* owned) : GdiObject(ObjectKind::Region), region(owned) {}
  ~Region() override { cairo_region_destroy(region); }
  cairo_region_t* region;  // device pixels
};

// What SaveDC keeps and RestoreDC brings back.
struct DeviceState {
  Bitmap* bitmap = nullptr;
  Font* font = nullptr;  // may have been deleted since: read it through FindFont
  POINT windowOrigin = {0, 0};
  cairo_region_t* clip = nullptr;  // owned; null: no clip region
  int stretchMode = BLACKONWHITE;
};

struct DeviceContext : GdiObject {
  DeviceContext() : GdiObject(ObjectKind::DeviceContext) {}
  ~DeviceContext() override;

  bool memory = true;  // a memory DC; the screen DC has no selectable bitmap
  Bitmap* pixelsView = nullptr;  // owned: the bitmap of a DC over someone else's pixels
  DeviceState state;
  std::vector<DeviceState> saved;
};

// Registration of live objects; lookups refuse handles that are not live objects of the kind.
void Register(GdiObject* object);
void Unregister(GdiObject* object);
GdiObject* Find(HGDIOBJ handle);
Bitmap* FindBitmap(HGDIOBJ handle);
Font* FindFont(HGDIOBJ handle);
Region* FindRegion(HGDIOBJ handle);
DeviceContext* FindDC(HDC handle);

// A new 32-bit bitmap of the size, zero-filled; null when it cannot be had (size limits).
std::unique_ptr<Bitmap> NewBitmap(int width, int height, bool topDown);
// The stock 1x1 bitmap every memory DC starts with.
Bitmap* StockBitmap();
Font* StockGuiFont();
// A DC over memory that someone else owns: `bits` holds `height` top-down rows of `width`
// 32-bit pixels. The window manager gives windows such DCs over their presented surfaces.
HDC CreateDCOverPixels(void* bits, int width, int height);
// Points such a DC at other pixels (its window was resized: a window DC stays valid); false
// for any other DC.
bool RetargetDCOverPixels(HDC dc, void* bits, int width, int height);

// A cairo context that draws into the DC's bitmap in logical coordinates: device rows flipped
// for a bottom-up bitmap, the DC's clip region applied, the window origin subtracted. Null
// when the DC has nothing to draw into. The caller destroys it with FinishDrawing.
cairo_t* BeginDrawing(DeviceContext* dc);
void FinishDrawing(DeviceContext* dc, cairo_t* cr);

// Sets the source of `cr` to the part (sx, sy, sw, sh) of the bitmap (device pixels, top row
// 0) drawn into (dx, dy, dw, dh) of user space, without reading outside the part. `opaque`
// ignores the bitmap's alpha bytes. The part must lie inside the bitmap.
void SetBitmapSource(cairo_t* cr, Bitmap* bitmap, bool opaque, double sx, double sy, double sw, double sh,
                     double dx, double dy, double dw, double dh, cairo_filter_t filter);
// The same for any top-down cairo image surface.
void SetSurfaceSource(cairo_t* cr, cairo_surface_t* surface, bool flipRows, double sx, double sy, double sw,
                      double sh, double dx, double dy, double dw, double dh, cairo_filter_t filter);

// A region of the scanlines of a rounded rectangle, as CreateRoundRectRgn makes it: like
// Windows it covers [left, right - 1) x [top, bottom - 1).
cairo_region_t* RoundRectRegion(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);

// The pango font family that a face name resolves to: the family of the file registered for
// the face under the Fonts key, else the face itself when fontconfig has a font of that family;
// empty when nothing carries it.
std::string ResolveFontFamily(const std::wstring& face);
// Counts the times fonts were added to fontconfig, so text layout can pick them up.
int FontGeneration();

}  // namespace platform::gdi
