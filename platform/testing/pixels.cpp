/*
 * Copies 32-bit bitmaps into packed pixel rows and writes such rows as PNG files. Both readers go
 * through Read, and its empty result for an unusable bitmap makes WritePng return false.
 */
#include "platform/testing/pixels.h"

#include <cairo.h>

#include <cstring>

#include "platform/gdi/gdi_objects.h"

namespace platform::testing {
namespace {

Pixels Read(const gdi::Bitmap* bitmap) {
  Pixels pixels;
  if (!bitmap || !bitmap->bits || bitmap->bitsPerPixel != 32) return pixels;
  // Completes pending cairo drawing, which might otherwise be absent from the memory copied below.
  cairo_surface_flush(bitmap->surface);
  pixels.width = bitmap->width;
  pixels.height = bitmap->height;
  pixels.argb.resize(static_cast<size_t>(bitmap->width) * bitmap->height);
  for (int y = 0; y < bitmap->height; ++y) {
    // Row y starts at y * width, so with a width of 3 row 2 starts at index 6. The copy length is
    // the bitmap's stride, which must equal width * 4 to fit the packed row.
    std::memcpy(&pixels.argb[static_cast<size_t>(y) * bitmap->width], bitmap->TopRow(y),
                static_cast<size_t>(bitmap->Stride()));
  }
  return pixels;
}

}  // namespace

Pixels ReadBitmapPixels(HBITMAP bitmap) { return Read(gdi::FindBitmap(bitmap)); }

Pixels ReadDCPixels(HDC handle) {
  gdi::DeviceContext* dc = gdi::FindDC(handle);
  return Read(dc ? dc->state.bitmap : nullptr);
}

bool WritePng(const Pixels& pixels, const std::string& path) {
  if (pixels.Empty() || pixels.width <= 0 || pixels.height <= 0 ||
      pixels.argb.size() < static_cast<size_t>(pixels.width) * pixels.height) {
    return false;
  }
  // The rows are packed, which is an ARGB32 surface's own stride: the encoder reads them in place.
  const int stride = pixels.width * 4;
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixels.width) != stride) return false;
  // The surface borrows the pixel memory instead of copying it, so it must be destroyed before the
  // pixels go. The const_cast serves cairo's signature; encoding only reads.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.argb.data())),
                                          CAIRO_FORMAT_ARGB32, pixels.width, pixels.height, stride);
  const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

bool WriteDCPng(HDC dc, const std::string& path) { return WritePng(ReadDCPixels(dc), path); }

}  // namespace platform::testing
