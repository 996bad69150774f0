// Reading back what was drawn: the pixels of a GDI bitmap or of the bitmap selected into a DC,
// top row first whatever the bitmap's row order, and PNG files of them to look at.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

// Premultiplied 0xAARRGGBB values, `width` per row, top row first.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;

  bool Empty() const { return argb.empty(); }
  uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
  uint8_t Alpha(int x, int y) const { return static_cast<uint8_t>(At(x, y) >> 24); }
};

// Empty for a handle that is not a bitmap.
Pixels ReadBitmapPixels(HBITMAP bitmap);
// The bitmap selected into the DC; empty when the DC has none of its own.
Pixels ReadDCPixels(HDC dc);
// Writes a PNG file (host path) with the pixels' alpha; false when it could not be written.
bool WritePng(const Pixels& pixels, const std::string& path);
bool WriteDCPng(HDC dc, const std::string& path);

}  // namespace platform::testing
