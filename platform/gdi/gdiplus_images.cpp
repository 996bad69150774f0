// GDI+ bitmaps: decoding from streams and files, frames and their delays, palettes, pixels,
// and the conversions to and from GDI bitmaps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gdi/gdiplus_objects.h"
#include "platform/gdi/image_decoders.h"
#include "platform/kernel/paths.h"

namespace platform::gdiplus {
namespace {

// Turns encoded bytes, GDI bitmaps and raw pixel rows into Image records, and hands their pixels
// and metadata back through the flat API. The stream and file entry points both gather a byte
// buffer and pass it to FromBytes, while the HBITMAP and scan0 ones fill a surface and wrap it
// with SingleFrame. Frames hold premultiplied ARGB32, so straight colours pass through Premultiply
// on the way in and Straight on the way out. Pixel access and drawing work on the active frame,
// which GdipImageSelectActiveFrame picks by a dimension GUID and an index.
constexpr GUID kFrameDimensionPage = {0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// An image answers to one frame dimension: time when it is animated, pages otherwise, even for a
// still picture. The frame calls compare the caller's GUID with this value, so asking an animation
// for its pages is refused.
GUID DimensionOf(const Image* image) { return image->animated ? FrameDimensionTime : kFrameDimensionPage; }

// Decodes a complete encoded image and wraps it in a new Image. The decoder's failures are mapped
// to GDI+ statuses, and `result` is written only on success.
GpStatus FromBytes(const std::vector<uint8_t>& bytes, GpBitmap** result) {
  gdi::DecodedImage decoded;
  switch (gdi::DecodeImage(bytes.data(), bytes.size(), decoded)) {
    case gdi::DecodeResult::Ok:
      break;
    case gdi::DecodeResult::UnknownFormat:
      return UnknownImageFormat;
    case gdi::DecodeResult::TooLarge:
      return OutOfMemory;
    case gdi::DecodeResult::Corrupt:
      return InvalidParameter;
  }
  auto* image = new Image;
  image->width = decoded.width;
  image->height = decoded.height;
  image->format = decoded.format;
  // The swap leaves `decoded` with the new image's empty list, so the surfaces have a single
  // owner, whose destructor releases them.
  image->frames.swap(decoded.frames);
  image->animated = decoded.animated;
  image->palette = decoded.palette;
  image->paletteFlags = decoded.paletteHasAlpha ? PaletteFlagsHasAlpha : 0;
  image->frameDelays.assign(decoded.delays.begin(), decoded.delays.end());
  image->loopCount = decoded.loopCount;
  *result = HandleOf<GpBitmap>(image);
  return Ok;
}

// A new image of one frame over a copy of the pixels of `surface`.
Image* SingleFrame(cairo_surface_t* frame, PixelFormat format) {
  // The surface itself is stored, not a copy of its pixels: the caller gives up its reference here
  // and must not destroy it afterwards.
  auto* image = new Image;
  image->width = cairo_image_surface_get_width(frame);
  image->height = cairo_image_surface_get_height(frame);
  image->format = format;
  image->frames.push_back(frame);
  return image;
}

// Undoes the premultiplication, rounding to nearest: 0x80400000 has alpha 128 and red 64, and (64
// * 255 + 64) / 128 gives 128, hence 0x80800000.
uint32_t Straight(uint32_t premultiplied) {
  const uint32_t a = premultiplied >> 24;
  // Alpha 0 has no colour left to recover and would divide by zero below; alpha 255 leaves the
  // channels as they are.
  if (a == 0 || a == 255) return a == 0 ? 0 : premultiplied;
  // A channel larger than its alpha would come out above 255 and spill into the neighbouring byte,
  // so the quotient is capped.
  const auto unscale = [&](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return a << 24 | unscale((premultiplied >> 16) & 0xff) << 16 | unscale((premultiplied >> 8) & 0xff) << 8 |
         unscale(premultiplied & 0xff);
}

// Scales the colour channels by alpha / 255, rounded to nearest: red 128 at alpha 128 becomes
// (16384 + 127) / 255 = 64. Low alphas merge neighbouring colours, so Straight cannot bring all of
// them back exactly.
uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  const auto scale = [&](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | scale((argb >> 16) & 0xff) << 16 | scale((argb >> 8) & 0xff) << 8 | scale(argb & 0xff);
}

}  // namespace

Image::~Image() {
  for (cairo_surface_t* frame : frames) cairo_surface_destroy(frame);
}

}  // namespace platform::gdiplus

using namespace platform::gdiplus;
namespace gdi = platform::gdi;

namespace Gdiplus::DllExports {

GpStatus WINAPI GdipCreateBitmapFromStream(IStream* stream, GpBitmap** result) {
  if (!stream || !result) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  // The stream is read from where it stands to its end, bounded like every image.
  std::vector<uint8_t> bytes;
  uint8_t chunk[64 * 1024];
  for (;;) {
    ULONG read = 0;
    const HRESULT status = stream->Read(chunk, sizeof chunk, &read);
    if (FAILED(status)) return InvalidParameter;
    bytes.insert(bytes.end(), chunk, chunk + read);
    if (bytes.size() > static_cast<size_t>(gdi::kMaxImageBytes)) return OutOfMemory;
    // A read that does not fill the chunk is taken as the end. A stream of exactly 128 KiB
    // therefore takes three reads, the last one returning 0 bytes.
    if (read < sizeof chunk) break;
  }
  return FromBytes(bytes, result);
}

GpStatus WINAPI GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** result) {
  if (!filename || !result) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  std::ifstream file(platform::HostPathFromWindows(filename), std::ios::binary);
  if (!file) return FileNotFound;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  // tellg reports failure as -1, which must not reach the cast to size_t below.
  if (size < 0) return FileNotFound;
  if (size > gdi::kMaxImageBytes) return OutOfMemory;
  file.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return InvalidParameter;
  return FromBytes(bytes, result);
}

GpStatus WINAPI GdipCreateBitmapFromHBITMAP(HBITMAP handle, HPALETTE, GpBitmap** result) {
  gdi::Bitmap* bitmap = gdi::FindBitmap(handle);
  if (!bitmap || !result) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  cairo_surface_t* frame = NewImageSurface(bitmap->width, bitmap->height);
  if (!frame) return OutOfMemory;
  // A GDI bitmap carries no alpha for GDI+: every pixel comes out opaque.
  for (int y = 0; y < bitmap->height; ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(bitmap->TopRow(y));
    auto* to = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(frame) + y * cairo_image_surface_get_stride(frame));
    // At alpha 255 straight and premultiplied colours are the same, so the OR is the whole
    // conversion: 0x00123456 becomes 0xff123456.
    for (int x = 0; x < bitmap->width; ++x) to[x] = from[x] | 0xff000000u;
  }
  // The rows were written directly into the surface's memory, so cairo has to be told before it
  // uses the surface again.
  cairo_surface_mark_dirty(frame);
  *result = HandleOf<GpBitmap>(SingleFrame(frame, PixelFormat32bppRGB));
  return Ok;
}

GpStatus WINAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                          GpBitmap** result) {
  if (!result || width <= 0 || height <= 0) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  if (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB && format != PixelFormat32bppRGB) {
    return NotImplemented;
  }
  // A row must hold at least width * 4 bytes, so a width of 10 needs a stride of 40 or more.
  // Negative strides are refused too; without scan0 the stride is not looked at.
  if (scan0 && stride < width * 4) return InvalidParameter;
  cairo_surface_t* frame = NewImageSurface(width, height);
  if (!frame) return OutOfMemory;
  if (scan0) {
    // The pixels are copied: drawing on the bitmap does not reach the caller's memory.
    for (int y = 0; y < height; ++y) {
      const auto* from = reinterpret_cast<const uint32_t*>(scan0 + static_cast<ptrdiff_t>(y) * stride);
      auto* to = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(frame) + y * cairo_image_surface_get_stride(frame));
      for (int x = 0; x < width; ++x) {
        // Straight ARGB is multiplied by its alpha, RGB gets its unused top byte set to opaque,
        // and PARGB is already in the form the frames use.
        to[x] = format == PixelFormat32bppARGB  ? Premultiply(from[x])
                : format == PixelFormat32bppRGB ? (from[x] | 0xff000000u)
                                                : from[x];
      }
    }
    cairo_surface_mark_dirty(frame);
  }
  *result = HandleOf<GpBitmap>(SingleFrame(frame, format));
  return Ok;
}

// Copies the active frame into a new DIB section that the caller then owns. The background colour
// argument is ignored, so transparent pixels are not blended with it.
GpStatus WINAPI GdipCreateHBITMAPFromBitmap(GpBitmap* handle, HBITMAP* result, ARGB) {
  Image* image = As<Image>(handle);
  if (!image || !result) return InvalidParameter;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image->width;
  // A negative height makes the DIB top-down, which is the row order of the frames.
  info.bmiHeader.biHeight = -image->height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return OutOfMemory;
  // The frame's premultiplied pixels, alpha kept, as AlphaBlend wants them.
  cairo_surface_t* frame = image->Active();
  cairo_surface_flush(frame);
  for (int y = 0; y < image->height; ++y) {
    // The two row pitches may differ, so rows go one at a time: a 32-bit DIB row is exactly width
    // * 4 bytes, while cairo chooses its own stride.
    std::memcpy(static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * image->width * 4,
                cairo_image_surface_get_data(frame) + y * cairo_image_surface_get_stride(frame),
                static_cast<size_t>(image->width) * 4);
  }
  *result = bitmap;
  return Ok;
}

// Redraws the frames into new surfaces and swaps them in only after all have succeeded, so a
// failure leaves the image as it was.
GpStatus WINAPI GdipImageRotateFlip(GpImage* handle, RotateFlipType type) {
  Image* image = As<Image>(handle);
  if (!image || type < RotateNoneFlipNone || type > Rotate270FlipX) return InvalidParameter;
  // The low two bits of the enum count clockwise quarter turns and values from 4 on add the
  // mirror: Rotate90FlipX is 5, one turn and a flip.
  const int quarters = type & 3;
  const bool flip = type >= RotateNoneFlipX;
  const int width = quarters % 2 ? image->height : image->width;
  const int height = quarters % 2 ? image->width : image->height;
  std::vector<cairo_surface_t*> turned;
  for (cairo_surface_t* frame : image->frames) {
    cairo_surface_t* copy = NewImageSurface(width, height);
    if (!copy) {
      for (cairo_surface_t* done : turned) cairo_surface_destroy(done);
      return OutOfMemory;
    }
    cairo_t* cr = cairo_create(copy);
    // The new picture's pixel (x, y) comes from the old one turned clockwise, then mirrored.
    if (flip) {
      // Cairo applies the latest transformation first, so this mirror, set up first, acts last and
      // maps x to width - x.
      cairo_translate(cr, width, 0);
      cairo_scale(cr, -1, 1);
    }
    // Moves the old centre to the origin, turns, then moves it to the new centre. In a 3 by 2
    // picture turned once, the pixel centre (0.5, 0.5) becomes (-1, -0.5), then (0.5, -1), then
    // (1.5, 0.5): the top left pixel lands at the top right of the 2 by 3 result.
    cairo_translate(cr, width / 2.0, height / 2.0);
    cairo_rotate(cr, quarters * M_PI / 2);
    cairo_translate(cr, -image->width / 2.0, -image->height / 2.0);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    turned.push_back(copy);
  }
  for (cairo_surface_t* frame : image->frames) cairo_surface_destroy(frame);
  image->frames = std::move(turned);
  image->width = width;
  image->height = height;
  return Ok;
}

GpStatus WINAPI GdipCloneImage(GpImage* handle, GpImage** result) {
  Image* image = As<Image>(handle);
  if (!image || !result) return InvalidParameter;
  // The member copy duplicates the frame pointers without taking references, so until the loop has
  // replaced them the clone's list points at surfaces owned by the original.
  auto* clone = new Image(*image);
  for (cairo_surface_t*& frame : clone->frames) {
    cairo_surface_t* copy = NewImageSurface(image->width, image->height);
    if (!copy) {
      // Only the entries before `frame` are copies made here. The others still belong to the
      // original, and clearing the list keeps the destructor from releasing them.
      for (cairo_surface_t*& done : clone->frames) {
        if (&done == &frame) break;
        cairo_surface_destroy(done);
      }
      clone->frames.clear();
      delete clone;
      return OutOfMemory;
    }
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    frame = copy;
  }
  *result = HandleOf<GpImage>(clone);
  return Ok;
}

GpStatus WINAPI GdipDisposeImage(GpImage* handle) { return DeleteAs<Image>(handle); }

// The graphics is bound to the frame that is active at the time of the call; selecting another
// frame later does not redirect it.
GpStatus WINAPI GdipGetImageGraphicsContext(GpImage* handle, GpGraphics** result) {
  Image* image = As<Image>(handle);
  if (!image || !result) return InvalidParameter;
  if (image->format & PixelFormatIndexed) return OutOfMemory;  // GDI+ cannot draw on indexed images
  *result = HandleOf<GpGraphics>(NewSurfaceGraphics(image->Active()));
  return Ok;
}

GpStatus WINAPI GdipGetImageWidth(GpImage* handle, UINT* width) {
  Image* image = As<Image>(handle);
  if (!image || !width) return InvalidParameter;
  *width = static_cast<UINT>(image->width);
  return Ok;
}

GpStatus WINAPI GdipGetImageHeight(GpImage* handle, UINT* height) {
  Image* image = As<Image>(handle);
  if (!image || !height) return InvalidParameter;
  *height = static_cast<UINT>(image->height);
  return Ok;
}

GpStatus WINAPI GdipGetImagePixelFormat(GpImage* handle, PixelFormat* format) {
  Image* image = As<Image>(handle);
  if (!image || !format) return InvalidParameter;
  *format = image->format;
  return Ok;
}

GpStatus WINAPI GdipGetImagePaletteSize(GpImage* handle, INT* size) {
  Image* image = As<Image>(handle);
  if (!image || !size) return InvalidParameter;
  // ColorPalette already contains one entry, so only the others are added: 256 colours need 12 +
  // 255 * 4 = 1032 bytes, and an image without a palette still needs 12.
  const size_t entries = std::max<size_t>(image->palette.size(), 1);
  *size = static_cast<INT>(sizeof(ColorPalette) + (entries - 1) * sizeof(ARGB));
  return Ok;
}

GpStatus WINAPI GdipGetImagePalette(GpImage* handle, ColorPalette* palette, INT size) {
  Image* image = As<Image>(handle);
  INT needed = 0;
  if (!image || !palette || GdipGetImagePaletteSize(handle, &needed) != Ok || size < needed) return InvalidParameter;
  palette->Flags = image->paletteFlags;
  palette->Count = static_cast<UINT>(image->palette.size());
  std::copy(image->palette.begin(), image->palette.end(), palette->Entries);
  return Ok;
}

GpStatus WINAPI GdipImageGetFrameDimensionsCount(GpImage* handle, UINT* count) {
  Image* image = As<Image>(handle);
  if (!image || !count) return InvalidParameter;
  *count = 1;
  return Ok;
}

GpStatus WINAPI GdipImageGetFrameDimensionsList(GpImage* handle, GUID* dimensions, UINT count) {
  Image* image = As<Image>(handle);
  if (!image || !dimensions || count != 1) return InvalidParameter;
  dimensions[0] = DimensionOf(image);
  return Ok;
}

GpStatus WINAPI GdipImageGetFrameCount(GpImage* handle, const GUID* dimension, UINT* count) {
  Image* image = As<Image>(handle);
  if (!image || !dimension || !count || !SameGuid(*dimension, DimensionOf(image))) return InvalidParameter;
  *count = static_cast<UINT>(image->frames.size());
  return Ok;
}

GpStatus WINAPI GdipImageSelectActiveFrame(GpImage* handle, const GUID* dimension, UINT index) {
  Image* image = As<Image>(handle);
  if (!image || !dimension || !SameGuid(*dimension, DimensionOf(image)) || index >= image->frames.size()) {
    return InvalidParameter;
  }
  image->activeFrame = index;
  return Ok;
}

// GdipGetPropertyItem relies on this both to learn whether the property exists and to check the
// buffer size, so the sizes must match what it writes. Ten frames give the record plus 40 bytes.
GpStatus WINAPI GdipGetPropertyItemSize(GpImage* handle, PROPID id, UINT* size) {
  Image* image = As<Image>(handle);
  if (!image || !size) return InvalidParameter;
  if (id == PropertyTagFrameDelay && image->animated) {
    *size = static_cast<UINT>(sizeof(PropertyItem) + image->frameDelays.size() * sizeof(LONG));
    return Ok;
  }
  // A loop count of -1 means none was given and ends in PropertyNotFound; 0 is a real value and is
  // reported.
  if (id == PropertyTagLoopCount && image->animated && image->loopCount >= 0) {
    *size = static_cast<UINT>(sizeof(PropertyItem) + sizeof(SHORT));
    return Ok;
  }
  return PropertyNotFound;
}

GpStatus WINAPI GdipGetPropertyItem(GpImage* handle, PROPID id, UINT size, PropertyItem* item) {
  Image* image = As<Image>(handle);
  UINT needed = 0;
  if (!image || !item) return InvalidParameter;
  const GpStatus found = GdipGetPropertyItemSize(handle, id, &needed);
  if (found != Ok) return found;
  if (size != needed) return InvalidParameter;
  // The value follows the record in the caller's buffer, as GDI+ lays it out.
  auto* value = reinterpret_cast<BYTE*>(item + 1);
  item->id = id;
  // The pointer leads into the caller's own buffer, so it holds only while that buffer stays where
  // it is.
  item->value = value;
  if (id == PropertyTagFrameDelay) {
    item->type = PropertyTagTypeLong;
    item->length = static_cast<ULONG>(image->frameDelays.size() * sizeof(LONG));
    std::memcpy(value, image->frameDelays.data(), item->length);
  } else {
    // The size query lets just two ids through, so what remains here is the loop count.
    item->type = PropertyTagTypeShort;
    item->length = sizeof(SHORT);
    const auto loops = static_cast<SHORT>(image->loopCount);
    std::memcpy(value, &loops, sizeof loops);
  }
  return Ok;
}

GpStatus WINAPI GdipBitmapGetPixel(GpBitmap* handle, INT x, INT y, ARGB* color) {
  Image* image = As<Image>(handle);
  if (!image || !color || x < 0 || y < 0 || x >= image->width || y >= image->height) return InvalidParameter;
  cairo_surface_t* frame = image->Active();
  cairo_surface_flush(frame);
  const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(frame) +
                                                      y * cairo_image_surface_get_stride(frame));
  *color = Straight(row[x]);
  return Ok;
}

GpStatus WINAPI GdipBitmapSetPixel(GpBitmap* handle, INT x, INT y, ARGB color) {
  Image* image = As<Image>(handle);
  if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) return InvalidParameter;
  cairo_surface_t* frame = image->Active();
  cairo_surface_flush(frame);
  auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(frame) + y * cairo_image_surface_get_stride(frame));
  row[x] = Premultiply(color);
  cairo_surface_mark_dirty(frame);
  return Ok;
}

}  // namespace Gdiplus::DllExports
