/*
 * Manages one 32-bit DIB section and edits its pixels directly in memory. Init creates the
 * surface, the fill and alpha methods work through bits_, and DetachBitmap gives the bitmap away
 * and leaves the object empty. Both alpha methods go through Clip, which keeps their writes inside
 * the surface and turns them into no-ops when there is none.
 */
#include "ui/render/gdi_bitmap.h"

#include <algorithm>
#include <cstring>

namespace ui {

GdiBitmap::~GdiBitmap() {
  if (bitmap_) DeleteObject(bitmap_);
}

// Drops the fields without deleting the bitmap, so the caller must have deleted it or taken it
// over first.
void GdiBitmap::Forget() {
  bitmap_ = nullptr;
  bits_ = nullptr;
  width_ = 0;
  height_ = 0;
}

bool GdiBitmap::Init(HDC dc, int width, int height, bool flip) {
  // The old surface goes before the arguments are checked, so a failed Init leaves the object
  // empty rather than with its former bitmap.
  if (bitmap_) DeleteObject(bitmap_);
  Forget();
  if (!dc || width <= 0 || height <= 0) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 in memory is the top row. The alpha methods
  // count y from the start of memory.
  info.bmiHeader.biHeight = flip ? -height : height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return false;
  BITMAP description = {};
  if (GetObjectW(bitmap, sizeof description, &description) == 0 || !description.bmBits) {
    DeleteObject(bitmap);
    return false;
  }
  bitmap_ = bitmap;
  bits_ = static_cast<uint8_t*>(description.bmBits);
  width_ = width;
  height_ = height;
  return true;
}

void GdiBitmap::Clear() {
  if (!bits_) return;
  std::memset(bits_, 0, static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
}

// The caller must delete the returned bitmap; the destructor no longer will.
HBITMAP GdiBitmap::DetachBitmap() {
  HBITMAP bitmap = bitmap_;
  Forget();
  return bitmap;
}

bool GdiBitmap::Clip(const RECT& rect, RECT& clipped) const {
  clipped.left = std::max<LONG>(rect.left, 0);
  clipped.top = std::max<LONG>(rect.top, 0);
  clipped.right = std::min<LONG>(rect.right, width_);
  clipped.bottom = std::min<LONG>(rect.bottom, height_);
  return bits_ && clipped.left < clipped.right && clipped.top < clipped.bottom;
}

// Writes the value to all four bytes of each pixel, so colour is overwritten along with alpha.
void GdiBitmap::ClearAlpha(const RECT& rect, uint8_t value) {
  RECT area;
  if (!Clip(rect, area)) return;
  const size_t rowBytes = static_cast<size_t>(area.right - area.left) * 4;
  for (LONG y = area.top; y < area.bottom; ++y) {
    std::memset(bits_ + (static_cast<size_t>(y) * width_ + area.left) * 4, value, rowBytes);
  }
}

void GdiBitmap::RestoreAlpha(const RECT& rect, const RECT& cornerInsets, uint8_t key) {
  RECT area;
  if (!Clip(rect, area)) return;
  for (LONG y = area.top; y < area.bottom; ++y) {
    const bool middleRow = y >= cornerInsets.top && y < height_ - cornerInsets.bottom;
    uint8_t* pixel = bits_ + (static_cast<size_t>(y) * width_ + area.left) * 4;
    for (LONG x = area.left; x < area.right; ++x, pixel += 4) {
      // The four corner areas keep what they have (a rounded window's transparent corners).
      if (!middleRow && (x < cornerInsets.left || x >= width_ - cornerInsets.right)) continue;
      // Pixels still holding a nonzero key become transparent and the others opaque. With key 1,
      // alpha 1 becomes 0 and alpha 0 becomes 255; with key 0 every pixel reached here becomes
      // 255.
      pixel[3] = key != 0 && pixel[3] == key ? 0 : 255;
    }
  }
}

}  // namespace ui
