// Image files made by the tests themselves: PNG through cairo, JPEG through libjpeg and
// animated GIF through giflib, as bytes in memory.
#pragma once

#include <cairo.h>
#include <gif_lib.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// jmorecfg.h declares its own INT32 unless told that one exists (the Windows types have it).
#define XMD_H
#include <jpeglib.h>

namespace imagefixtures {

using Bytes = std::vector<uint8_t>;

// A PNG of straight ARGB pixels, `width` per row.
inline Bytes MakePng(int width, int height, const std::vector<uint32_t>& argb) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo may pad its rows, so the step between them is the stride in bytes, not width * 4.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) + y * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = argb[static_cast<size_t>(y) * width + x];
      const uint32_t a = p >> 24;
      // Cairo's ARGB32 pixels are premultiplied, so each colour is scaled by alpha. Adding 127
      // rounds to the nearest: 3 at alpha 128 gives (384 + 127) / 255 = 2. At alpha 0 the colour
      // becomes 0 and is lost.
      const auto scale = [&](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = a << 24 | scale((p >> 16) & 0xff) << 16 | scale((p >> 8) & 0xff) << 8 | scale(p & 0xff);
    }
  }
  // Cairo must be told that its pixels were written directly before it reads them for the PNG.
  cairo_surface_mark_dirty(surface);
  Bytes bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<Bytes*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// A JPEG of one colour (0xRRGGBB).
inline Bytes MakeJpeg(int width, int height, uint32_t rgb) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates one and replaces it as the data grows. Pointer and size
  // are final only after jpeg_finish_compress, and the memory is the caller's to free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; they also set the quality, so the
  // call that changes it comes after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row;
  // The casts keep the low byte: 0x123456 shifts to 0x12, 0x1234 and 0x123456, stored as 0x12,
  // 0x34 and 0x56.
  for (int x = 0; x < width; ++x) {
    row.push_back(static_cast<JSAMPLE>(rgb >> 16));
    row.push_back(static_cast<JSAMPLE>(rgb >> 8));
    row.push_back(static_cast<JSAMPLE>(rgb));
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  Bytes bytes(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

struct GifFrame {
  std::vector<uint8_t> indexes;  // width * height colour indexes
  int delay;                     // hundredths of a second
  // -1 is giflib's value for no transparent colour.
  int transparent = -1;
};

// An animated GIF with a four-colour palette (black, red, green, blue).
inline Bytes MakeGif(int width, int height, const std::vector<GifFrame>& frames) {
  Bytes bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(
      &bytes,
      [](GifFileType* file, const GifByteType* data, int length) {
        auto* out = static_cast<Bytes*>(file->UserData);
        out->insert(out->end(), data, data + length);
        return length;
      },
      &error);
  GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // The version goes out with the screen descriptor, so GIF89a, which the graphics control blocks
  // need, is chosen before it.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 2, 0, map);
  for (const GifFrame& frame : frames) {
    GraphicsControlBlock control = {};
    control.DelayTime = frame.delay;
    control.TransparentColor = frame.transparent;
    control.DisposalMode = DISPOSE_DO_NOT;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    // A graphics control block applies to the image that follows, so it is written before the
    // image descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    for (int y = 0; y < height; ++y) {
      EGifPutLine(gif, const_cast<GifPixelType*>(&frame.indexes[static_cast<size_t>(y) * width]), width);
    }
  }
  // Closing writes the trailer through the callback, so bytes is complete only after it. giflib
  // keeps its own copy of the map, so this one is freed separately.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return bytes;
}

}  // namespace imagefixtures
