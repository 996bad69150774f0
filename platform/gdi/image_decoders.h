// Image decoding for GDI+ bitmaps: PNG (libpng), JPEG (libjpeg-turbo) and GIF with every
// frame and its delay (giflib). Image bytes are outside input: a truncated or malformed image
// is refused, and declared sizes are checked before anything is allocated for them.
#pragma once

#include <cairo.h>
#include <gdiplus.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gdi {

// What a decoder may make of one image at most.
inline constexpr int kMaxImageSide = 16384;
inline constexpr int64_t kMaxImageBytes = int64_t{256} << 20;  // all frames together

enum class DecodeResult { Ok, UnknownFormat, Corrupt, TooLarge };

struct DecodedImage {
  DecodedImage() = default;
  DecodedImage(const DecodedImage&) = delete;
  DecodedImage& operator=(const DecodedImage&) = delete;
  ~DecodedImage();

  int width = 0;
  int height = 0;
  Gdiplus::PixelFormat format = PixelFormat32bppARGB;
  std::vector<cairo_surface_t*> frames;  // premultiplied ARGB32, owned until taken
  bool animated = false;                 // frames in time (GIF)
  std::vector<Gdiplus::ARGB> palette;
  bool paletteHasAlpha = false;
  std::vector<int32_t> delays;  // hundredths of a second per frame (GIF)
  int loopCount = -1;
};

DecodeResult DecodeImage(const uint8_t* data, size_t size, DecodedImage& image);

}  // namespace platform::gdi
