/*
 * Turns PNG, JPEG or GIF bytes held in memory into premultiplied cairo ARGB32 surfaces, plus the
 * palette, delays and format of the source. DecodeImage picks a decoder by the leading signature
 * bytes, and the decoder checks the declared size with Fits before it allocates pixels. The PNG
 * and JPEG decoders leave through a setjmp frame when their library reports an error, while the
 * GIF decoder returns directly and carries one canvas from frame to frame. Finished surfaces go
 * into image.frames; DecodeImage destroys them if the result is not Ok, otherwise they belong to
 * the DecodedImage.
 */
#include "platform/gdi/image_decoders.h"

#include <gif_lib.h>
#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jmorecfg.h declares its own INT32 unless told that one exists (the Windows types have it).
#define XMD_H
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>

namespace platform::gdi {
namespace {

// The side limits alone would admit 16384 x 16384, which is 1 GiB, so the byte total is checked
// too: 8192 x 8192 is exactly 256 MiB and passes as one frame but not as two. The sides are tested
// first, which keeps the 64-bit product small.
bool Fits(int64_t width, int64_t height, int64_t frames = 1) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height * 4 * frames <= kMaxImageBytes;
}

// Cairo reports failure through an error surface rather than a null pointer; turning that into
// nullptr gives callers one thing to test.
cairo_surface_t* NewSurface(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_destroy(surface);
  return nullptr;
}

// The stride is in bytes and may exceed width * 4, so it is applied to the byte pointer before the
// cast.
uint32_t* Row(cairo_surface_t* surface, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
}

// Cairo's ARGB32 holds colour already multiplied by alpha. Adding 127 rounds to the nearest value:
// colour 201 at alpha 128 gives (25728 + 127) / 255 = 101, where plain division would give 100.
uint32_t Premultiplied(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  const auto scale = [&](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | scale((argb >> 16) & 0xff) << 16 | scale((argb >> 8) & 0xff) << 8 | scale(argb & 0xff);
}

// Works in place and expects straight alpha, so it must run exactly once on a surface; a second
// pass would darken translucent pixels.
void PremultiplyRows(cairo_surface_t* surface, int width, int height) {
  for (int y = 0; y < height; ++y) {
    uint32_t* row = Row(surface, y);
    for (int x = 0; x < width; ++x) row[x] = Premultiplied(row[x]);
  }
}

// ---- PNG ----

struct PngSource {
  const uint8_t* data;
  size_t size;
  // Never passes size, so size - offset cannot wrap around.
  size_t offset;
};

// libpng expects all the bytes it asks for or an error, never a short read. png_error does not
// return, so the copy runs only when enough bytes remain.
void PngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->offset) png_error(png, "truncated");
  std::memcpy(out, source->data + source->offset, count);
  source->offset += count;
}

// libpng requires that its error handler never return; this one drops the message and lands in the
// setjmp branch of DecodePng.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// The setjmp frame: nothing with a destructor lives here past the setjmp.
DecodeResult DecodePng(const uint8_t* data, size_t size, DecodedImage& image) {
  PngSource source{data, size, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return DecodeResult::Corrupt;
  png_infop info = png_create_info_struct(png);
  // Volatile because these locals change after setjmp and are read after the jump, when ordinary
  // locals would have indeterminate values.
  cairo_surface_t* volatile surface = nullptr;
  png_bytep* volatile rows = nullptr;
  volatile DecodeResult result = DecodeResult::Corrupt;
  // Every later failure arrives here and frees whatever exists by then. The result stays Corrupt
  // unless it was changed before the jump.
  if (setjmp(png_jmpbuf(png))) {
    if (surface) cairo_surface_destroy(surface);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
  }
  // libpng raises its own error for a side above the limit, which ends as Corrupt; the Fits check
  // below catches images whose sides pass but whose area does not.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(png, 16 << 20);
  png_set_read_fn(png, &source, PngRead);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!Fits(width, height)) {
    result = DecodeResult::TooLarge;
    png_longjmp(png, 1);
  }
  const int colorType = png_get_color_type(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p unused = nullptr;
    if (!png_get_PLTE(png, info, &entries, &count)) png_longjmp(png, 1);
    if (transparency) png_get_tRNS(png, info, &alphas, &alphaCount, &unused);
    // The format describes the source image only; the surface is 32-bit ARGB for every colour
    // type.
    image.format = PixelFormat8bppIndexed;
    image.palette.reserve(count);
    for (int i = 0; i < count; ++i) {
      // A tRNS chunk may be shorter than the palette, and entries past its end are opaque: with 4
      // colours and 2 alphas, entries 2 and 3 get 255.
      const uint32_t alpha = i < alphaCount ? alphas[i] : 255;
      image.palette.push_back(alpha << 24 | uint32_t{entries[i].red} << 16 | uint32_t{entries[i].green} << 8 | entries[i].blue);
    }
    image.paletteHasAlpha = alphaCount > 0;
  } else if ((colorType & PNG_COLOR_MASK_ALPHA) || transparency) {
    image.format = PixelFormat32bppARGB;
  } else {
    image.format = PixelFormat24bppRGB;
  }
  // Together these settings bring every colour type to four bytes, B, G, R, A, which a
  // little-endian machine reads as the 0xAARRGGBB words the surface holds. The filler supplies an
  // opaque alpha where the image has none.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The rows are written straight into the surface, so a row of any other length must stop here
  // before it could run past its place.
  if (png_get_rowbytes(png, info) != width * 4) png_longjmp(png, 1);
  surface = NewSurface(static_cast<int>(width), static_cast<int>(height));
  // Interlaced images are read in several passes over the same rows, so libpng is given pointers
  // to all rows at once.
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!surface || !rows) png_longjmp(png, 1);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(Row(surface, static_cast<int>(y)));
  png_read_image(png, rows);
  // Reads the chunks after the pixels, so data cut off there is still refused. It can jump, so
  // rows and the surface must stay valid until it returns.
  png_read_end(png, nullptr);
  std::free(rows);
  // The jump buffer goes away with the read struct, so nothing below may use png_longjmp.
  png_destroy_read_struct(&png, &info, nullptr);
  PremultiplyRows(surface, static_cast<int>(width), static_cast<int>(height));
  cairo_surface_mark_dirty(surface);
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.frames.push_back(const_cast<cairo_surface_t*>(surface));
  return DecodeResult::Ok;
}

// ---- JPEG ----

struct JpegErrors {
  // Must stay the first member: the handlers get a pointer to the manager and cast it to the whole
  // struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool truncated;
};

// libjpeg does not expect error_exit to return, so control jumps back into DecodeJpeg.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

// Negative levels are warnings. Only the early end of data is recorded, for DecodeJpeg to test;
// other warnings let decoding go on.
void JpegMessage(j_common_ptr info, int level) {
  // A premature end of the data is a warning to libjpeg, which fills the rest with grey.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegErrors*>(info->err)->truncated = true;
}

DecodeResult DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& image) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFail;
  errors.manager.emit_message = JpegMessage;
  errors.truncated = false;
  cairo_surface_t* volatile surface = nullptr;
  volatile DecodeResult result = DecodeResult::Corrupt;
  if (setjmp(errors.jump)) {
    if (surface) cairo_surface_destroy(surface);
    jpeg_destroy_decompress(&info);
    return result;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = 64 << 20;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!Fits(info.image_width, info.image_height)) {
    result = DecodeResult::TooLarge;
    std::longjmp(errors.jump, 1);
  }
  // This libjpeg-turbo colour space writes B, G, R and an opaque alpha, the surface's own layout,
  // so no premultiplying is needed afterwards.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  if (info.output_components != 4) std::longjmp(errors.jump, 1);
  surface = NewSurface(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  if (!surface) std::longjmp(errors.jump, 1);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(Row(surface, static_cast<int>(info.output_scanline)));
    jpeg_read_scanlines(&info, &row, 1);
    // The flag is tested after each row so that a picture padded by libjpeg is never returned as a
    // good one.
    if (errors.truncated) std::longjmp(errors.jump, 1);
  }
  jpeg_finish_decompress(&info);
  // Finishing reads on to the end marker and can itself meet the end of the data, hence a second
  // test.
  if (errors.truncated) std::longjmp(errors.jump, 1);
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(surface);
  image.format = PixelFormat24bppRGB;
  image.frames.push_back(const_cast<cairo_surface_t*>(surface));
  return DecodeResult::Ok;
}

// ---- GIF ----

struct GifSource {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

// A short count at the end of the data is how giflib learns of truncation; its calls then fail and
// DecodeGif returns Corrupt.
int GifRead(GifFileType* gif, GifByteType* out, int count) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const size_t available = std::min<size_t>(static_cast<size_t>(std::max(count, 0)), source->size - source->offset);
  std::memcpy(out, source->data + source->offset, available);
  source->offset += available;
  return static_cast<int>(available);
}

// Closes the file on every return path of DecodeGif.
struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

// The defaults apply to an image that has no graphics control extension before it.
struct FrameControl {
  int delay = 0;
  int transparent = NO_TRANSPARENT_COLOR;
  int disposal = DISPOSAL_UNSPECIFIED;
};

// Each stored frame is the full canvas as it looks once that image is drawn, so a viewer can show
// any frame without the earlier ones.
DecodeResult DecodeGif(const uint8_t* data, size_t size, DecodedImage& image) {
  GifSource source{data, size, 0};
  int error = 0;
  GifCloser file{DGifOpen(&source, GifRead, &error)};
  GifFileType* gif = file.gif;
  if (!gif) return DecodeResult::Corrupt;
  const int width = gif->SWidth, height = gif->SHeight;
  if (!Fits(width, height)) return width > 0 && height > 0 ? DecodeResult::TooLarge : DecodeResult::Corrupt;
  if (gif->SColorMap) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      image.palette.push_back(0xff000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue);
    }
  }
  std::vector<uint32_t> canvas(static_cast<size_t>(width) * height, 0);  // straight ARGB
  std::vector<uint32_t> beforeFrame;
  FrameControl control, previous;
  int previousLeft = 0, previousTop = 0, previousWidth = 0, previousHeight = 0;
  bool havePrevious = false;
  std::vector<GifByteType> line;
  GifRecordType record;
  do {
    if (DGifGetRecordType(gif, &record) != GIF_OK) return DecodeResult::Corrupt;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) return DecodeResult::Corrupt;
      bool netscape = false;
      // The first byte of an extension block is its length; the data follows it.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock gcb;
        DGifExtensionToGCB(block[0], block + 1, &gcb);
        control.delay = gcb.DelayTime;
        control.transparent = gcb.TransparentColor;
        control.disposal = gcb.DisposalMode;
      } else if (code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                 std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0) {
        netscape = true;
      }
      // The sub-blocks must be read until giflib hands back null, even when unused, or the next
      // record would start in the wrong place.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return DecodeResult::Corrupt;
        if (netscape && block && block[0] >= 3 && block[1] == 1) {
          // The count is little-endian: bytes 5 and 1 give 5 | 1 << 8 = 261. Without this block
          // loopCount stays -1.
          image.loopCount = block[2] | block[3] << 8;
          netscape = false;
        }
      }
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK) return DecodeResult::Corrupt;
      const GifImageDesc& desc = gif->Image;
      const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
      if (!map || map->ColorCount <= 0 || desc.Width <= 0 || desc.Height <= 0 || desc.Width > kMaxImageSide ||
          desc.Height > kMaxImageSide) {
        return DecodeResult::Corrupt;
      }
      // Counts the frame about to be drawn: at 1000 x 1000 a frame takes 4,000,000 bytes, so 67
      // frames pass and the 68th is refused.
      if (!Fits(width, height, static_cast<int64_t>(image.frames.size()) + 1)) return DecodeResult::TooLarge;
      // Without a global colour map, the first image's own map becomes the reported palette; later
      // maps affect only their pixels.
      if (image.palette.empty()) {
        for (int i = 0; i < map->ColorCount; ++i) {
          const GifColorType& c = map->Colors[i];
          image.palette.push_back(0xff000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue);
        }
      }
      // What the previous frame asked to leave behind.
      if (havePrevious && previous.disposal == DISPOSE_BACKGROUND) {
        for (int y = std::max(previousTop, 0); y < std::min(previousTop + previousHeight, height); ++y) {
          for (int x = std::max(previousLeft, 0); x < std::min(previousLeft + previousWidth, width); ++x) {
            canvas[static_cast<size_t>(y) * width + x] = 0;
          }
        }
      } else if (havePrevious && previous.disposal == DISPOSE_PREVIOUS && !beforeFrame.empty()) {
        canvas = beforeFrame;
      }
      // Taken after the previous frame's disposal and before this one draws, so it holds exactly
      // what must come back when the next image arrives.
      if (control.disposal == DISPOSE_PREVIOUS) beforeFrame = canvas;
      line.resize(static_cast<size_t>(desc.Width));
      // Interlaced images arrive in four passes of rows.
      static const int kStarts[] = {0, 4, 2, 1}, kSteps[] = {8, 8, 4, 2};
      // Maps the order of arrival to image rows. For an interlaced height of 10 it is 0, 8, then
      // 4, then 2, 6, then 1, 3, 5, 7, 9.
      std::vector<int> order;
      if (desc.Interlace) {
        for (int pass = 0; pass < 4; ++pass) {
          for (int y = kStarts[pass]; y < desc.Height; y += kSteps[pass]) order.push_back(y);
        }
      } else {
        for (int y = 0; y < desc.Height; ++y) order.push_back(y);
      }
      if (control.transparent != NO_TRANSPARENT_COLOR) image.paletteHasAlpha = true;
      for (int y : order) {
        // Rows outside the canvas are decoded too, since the compressed data can only be read in
        // sequence.
        if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK) return DecodeResult::Corrupt;
        const int canvasY = desc.Top + y;
        if (canvasY < 0 || canvasY >= height) continue;
        for (int x = 0; x < desc.Width; ++x) {
          const int canvasX = desc.Left + x;
          const int index = line[static_cast<size_t>(x)];
          // Pixels off the canvas, transparent ones and indexes beyond the colour map leave
          // the canvas as it is.
          if (canvasX < 0 || canvasX >= width || index == control.transparent || index >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[index];
          canvas[static_cast<size_t>(canvasY) * width + canvasX] =
              0xff000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
        }
      }
      cairo_surface_t* frame = NewSurface(width, height);
      if (!frame) return DecodeResult::TooLarge;
      for (int y = 0; y < height; ++y) {
        uint32_t* row = Row(frame, y);
        // The frame gets a premultiplied copy; the canvas keeps straight colours for the next
        // image to draw on.
        for (int x = 0; x < width; ++x) row[x] = Premultiplied(canvas[static_cast<size_t>(y) * width + x]);
      }
      cairo_surface_mark_dirty(frame);
      image.frames.push_back(frame);
      // Pushed together with the frame, so delays[i] belongs to frames[i].
      image.delays.push_back(control.delay);
      previous = control;
      previousLeft = desc.Left;
      previousTop = desc.Top;
      previousWidth = desc.Width;
      previousHeight = desc.Height;
      havePrevious = true;
      // A control block covers one image only; without this reset the next image would inherit its
      // delay, transparency and disposal.
      control = FrameControl();
    }
  } while (record != TERMINATE_RECORD_TYPE);
  if (image.frames.empty()) return DecodeResult::Corrupt;
  image.width = width;
  image.height = height;
  image.format = PixelFormat8bppIndexed;
  // Set even for a GIF with a single frame.
  image.animated = true;
  return DecodeResult::Ok;
}

}  // namespace

// Destroys what is still listed, so code that takes over a surface has to remove it from frames.
DecodedImage::~DecodedImage() {
  for (cairo_surface_t* frame : frames) cairo_surface_destroy(frame);
}

DecodeResult DecodeImage(const uint8_t* data, size_t size, DecodedImage& image) {
  static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!data) return DecodeResult::UnknownFormat;
  DecodeResult result = DecodeResult::UnknownFormat;
  if (size >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0) {
    result = DecodePng(data, size, image);
  } else if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
    result = DecodeJpeg(data, size, image);
  } else if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
    result = DecodeGif(data, size, image);
  }
  // Clearing the list after destroying the surfaces keeps the destructor from releasing them
  // again. Palette, delays and other fields may stay partly filled, so they mean something only
  // after Ok.
  if (result != DecodeResult::Ok) {
    for (cairo_surface_t* frame : image.frames) cairo_surface_destroy(frame);
    image.frames.clear();
  }
  return result;
}

}  // namespace platform::gdi
