// Copies between device contexts: BitBlt, StretchBlt and AlphaBlend. SRCCOPY copies all four
// bytes of each pixel; AlphaBlend composites premultiplied source-over with a constant alpha.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/gdi_objects.h"

using namespace platform::gdi;

namespace {

// Copy replaces destination pixels and their alpha, while Blend composites over them using the
// constant alpha.
enum class BlitKind { Copy, Blend };

// Extents may be negative, which mirrors that axis. BitBlt passes its own width and height as the
// source extents too, so its scale is 1.
struct Blit {
  int x, y, width, height;                     // destination, logical
  int sourceX, sourceY, sourceWidth, sourceHeight;  // source, logical
};

// HALFTONE smooths a stretched copy; another mode takes the nearest source pixel, so no new
// colours appear.
cairo_filter_t FilterFor(int stretchMode) {
  return stretchMode == HALFTONE ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST;
}

// Draws the source part onto the destination. The source part is first limited to the
// source bitmap (the destination shrinks with it), so nothing outside the bitmap is read.
BOOL Run(HDC destinationHandle, HDC sourceHandle, Blit blit, BlitKind kind, cairo_filter_t filter, bool opaque,
         double constantAlpha) {
  DeviceContext* destination = FindDC(destinationHandle);
  DeviceContext* source = FindDC(sourceHandle);
  // A screen DC has no bitmap, so it cannot serve as a source.
  if (!destination || !source || !source->state.bitmap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // This must come before the scales are computed, since they divide by the source extents and
  // SetSurfaceSource divides by the destination extents.
  if (blit.width == 0 || blit.height == 0 || blit.sourceWidth == 0 || blit.sourceHeight == 0) return TRUE;
  Bitmap* bitmap = source->state.bitmap;
  // Source in device pixels, with positive extents; a mirrored source mirrors the destination.
  double sx = blit.sourceX - source->state.windowOrigin.x;
  // Only the source's window origin is taken off here. BeginDrawing applies the destination's as a
  // translation, so dx and dy stay logical.
  double sy = blit.sourceY - source->state.windowOrigin.y;
  double sw = blit.sourceWidth, sh = blit.sourceHeight;
  double dx = blit.x, dy = blit.y, dw = blit.width, dh = blit.height;
  // With source x 10 and width -4 drawn at x 0 with width 4, this gives sx 6, sw 4, dx 4 and dw
  // -4: source column 6 now lands at the right end of the destination.
  if (sw < 0) { sx += sw; sw = -sw; dx += dw; dw = -dw; }
  if (sh < 0) { sy += sh; sh = -sh; dy += dh; dh = -dh; }
  const double left = std::max(sx, 0.0), top = std::max(sy, 0.0);
  const double right = std::min(sx + sw, double(bitmap->width)), bottom = std::min(sy + sh, double(bitmap->height));
  if (right <= left || bottom <= top) return TRUE;
  // The scales come from the uncut extents, so cutting does not change the stretch. Source x -2
  // and width 10 drawn at x 0 with width 20 has scale 2; cut to left 0, it starts at 4 and is 16
  // wide.
  const double scaleX = dw / sw, scaleY = dh / sh;
  const double cutDx = dx + (left - sx) * scaleX, cutDy = dy + (top - sy) * scaleY;
  const double cutDw = (right - left) * scaleX, cutDh = (bottom - top) * scaleY;

  // A copy within one surface reads from a snapshot of it.
  Bitmap* snapshot = nullptr;
  std::unique_ptr<Bitmap> copy;
  // Overlapping parts could otherwise overwrite pixels still to be read. The snapshot keeps the
  // row order, so its bytes can be copied as they lie; it is not registered, and unique_ptr frees
  // it on return.
  if (bitmap == destination->state.bitmap) {
    copy = NewBitmap(bitmap->width, bitmap->height, bitmap->topDown);
    if (!copy) return FALSE;
    std::memcpy(copy->bits, bitmap->bits, static_cast<size_t>(bitmap->Stride()) * bitmap->height);
    snapshot = copy.get();
  }
  cairo_t* cr = BeginDrawing(destination);
  // A destination without a bitmap, such as the screen DC, has nothing to draw on, and the call
  // still reports success.
  if (!cr) return TRUE;
  // Edges that fall between pixels after a stretch then cover a pixel wholly or not at all,
  // instead of mixing with the destination.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // At scale 1 the nearest filter keeps pixels exact. A mirrored draw has scale -1 and keeps the
  // caller's filter.
  SetBitmapSource(cr, snapshot ? snapshot : bitmap, opaque, left, top, right - left, bottom - top, cutDx, cutDy,
                  cutDw, cutDh, scaleX == 1 && scaleY == 1 ? CAIRO_FILTER_NEAREST : filter);
  cairo_rectangle(cr, cutDx, cutDy, cutDw, cutDh);
  if (kind == BlitKind::Copy) {
    // Cairo's default operator would blend by the source alpha instead of replacing the bytes.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr);
  } else {
    // Painting fills the whole clip, so the rectangle is first added to the clip that BeginDrawing
    // set from the DC.
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, constantAlpha);
  }
  FinishDrawing(destination, cr);
  return TRUE;
}

}  // namespace

BOOL WINAPI BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                   DWORD rop) {
  if (rop != SRCCOPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Run(destination, source, Blit{x, y, width, height, sourceX, sourceY, width, height}, BlitKind::Copy,
             CAIRO_FILTER_NEAREST, false, 1.0);
}

BOOL WINAPI StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, DWORD rop) {
  DeviceContext* dc = FindDC(destination);
  if (rop != SRCCOPY || !dc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Run(destination, source, Blit{x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight},
             BlitKind::Copy, FilterFor(dc->state.stretchMode), false, 1.0);
}

int WINAPI SetStretchBltMode(HDC handle, int mode) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  const int previous = dc->state.stretchMode;
  dc->state.stretchMode = mode;
  return previous;
}

int WINAPI GetStretchBltMode(HDC handle) {
  DeviceContext* dc = FindDC(handle);
  return dc ? dc->state.stretchMode : 0;
}

BOOL WINAPI AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, BLENDFUNCTION blend) {
  DeviceContext* sourceDc = FindDC(source);
  // As on Windows: negative extents, a source part outside the source bitmap or an unknown
  // blend are refused.
  if (!sourceDc || !sourceDc->state.bitmap || blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 ||
      (blend.AlphaFormat & ~AC_SRC_ALPHA) != 0 || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int left = sourceX - sourceDc->state.windowOrigin.x;
  const int top = sourceY - sourceDc->state.windowOrigin.y;
  const Bitmap* bitmap = sourceDc->state.bitmap;
  // The sums are 64-bit so a huge sourceWidth cannot wrap round and pass. After this check Run has
  // nothing to cut off.
  if (left < 0 || top < 0 || int64_t{left} + sourceWidth > bitmap->width ||
      int64_t{top} + sourceHeight > bitmap->height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Without AC_SRC_ALPHA the source's alpha byte is ignored and the constant alone decides: 51
  // gives 0.2.
  return Run(destination, source, Blit{x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight},
             BlitKind::Blend, CAIRO_FILTER_GOOD, (blend.AlphaFormat & AC_SRC_ALPHA) == 0,
             blend.SourceConstantAlpha / 255.0);
}
