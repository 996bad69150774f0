// Building a shared image from a decoded GDI+ bitmap: one GDI bitmap and one drawable frame per
// frame of the file, the delays of an animated one, and whether it has any transparency.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <vector>

#include "ui/core/image_info.h"

namespace ui {
namespace {

using namespace Gdiplus::DllExports;

constexpr ULONG kFrameDelayProperty = 0x5100;
// Opaque black, handed to GDI+ as the background colour when a frame becomes an HBITMAP.
constexpr Gdiplus::ARGB kFrameBackground = 0xFF000000;

// `LoadImageFrames` installs this as the image's release function, so the ImageInfo destructor
// also runs it for an image abandoned half built. Clearing both lists leaves no dead handle
// behind.
void ReleaseGdiPlusFrames(ImageInfo& image) {
  for (HBITMAP bitmap : image.frameBitmaps) DeleteObject(bitmap);
  for (Gdiplus::GpImage* frame : image.frameImages) GdipDisposeImage(frame);
  image.frameBitmaps.clear();
  image.frameImages.clear();
}

// Asks GDI+ for the size of the property, then reads it into a buffer of that size. A false result
// makes `LoadImageFrames` give up on an image with several frames.
bool ReadFrameDelays(Gdiplus::GpImage* image, size_t frames, std::vector<uint32_t>& delays) {
  UINT size = 0;
  if (GdipGetPropertyItemSize(image, kFrameDelayProperty, &size) != Gdiplus::Ok || size < sizeof(Gdiplus::PropertyItem)) {
    return false;
  }
  std::vector<unsigned char> buffer(size);
  // GDI+ places the data that `value` points to in this same buffer, so the delays must be copied
  // out before the buffer goes.
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
  if (GdipGetPropertyItem(image, kFrameDelayProperty, size, item) != Gdiplus::Ok || !item->value) return false;
  // The property holds one 32-bit delay per frame; a short one gives the frames it covers.
  const size_t stored = item->length / sizeof(uint32_t);
  // Frames without a stored delay keep 0, which `FrameInterval` turns into 100 ms. With 12 bytes
  // stored for 5 frames, the first 3 get their delays and the last 2 stay 0.
  delays.assign(frames, 0);
  std::memcpy(delays.data(), item->value, std::min(stored, frames) * sizeof(uint32_t));
  return true;
}

// Stops at the first pixel that is not fully opaque, so an opaque image is the slow case: 100 x 50
// pixels take 5000 reads. A pixel that cannot be read counts as opaque.
bool HasTransparentPixel(Gdiplus::GpBitmap* bitmap, UINT width, UINT height) {
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      Gdiplus::ARGB color = 0;
      if (GdipBitmapGetPixel(bitmap, static_cast<INT>(x), static_cast<INT>(y), &color) == Gdiplus::Ok &&
          (color >> 24) != 0xFF) {
        return true;
      }
    }
  }
  return false;
}

bool PaletteHasAlpha(Gdiplus::GpImage* image) {
  INT size = 0;
  if (GdipGetImagePaletteSize(image, &size) != Gdiplus::Ok || size < static_cast<INT>(sizeof(Gdiplus::ColorPalette))) {
    return false;
  }
  std::vector<unsigned char> buffer(static_cast<size_t>(size));
  auto* palette = reinterpret_cast<Gdiplus::ColorPalette*>(buffer.data());
  if (GdipGetImagePalette(image, palette, size) != Gdiplus::Ok) return false;
  return (palette->Flags & Gdiplus::PaletteFlagsHasAlpha) != 0;
}

}  // namespace

std::unique_ptr<ImageInfo> LoadImageFrames(Gdiplus::GpBitmap* bitmap, const std::wstring& path) {
  if (!bitmap) return nullptr;
  // The bitmap passes into this function: every way out disposes it.
  struct BitmapOwner {
    Gdiplus::GpBitmap* bitmap;
    ~BitmapOwner() { GdipDisposeImage(bitmap); }
  } owner{bitmap};

  UINT dimensions = 0;
  if (GdipImageGetFrameDimensionsCount(bitmap, &dimensions) != Gdiplus::Ok || dimensions == 0) return nullptr;
  std::vector<GUID> dimensionList(dimensions);
  if (GdipImageGetFrameDimensionsList(bitmap, dimensionList.data(), dimensions) != Gdiplus::Ok) return nullptr;
  UINT frames = 0;
  if (GdipImageGetFrameCount(bitmap, &dimensionList[0], &frames) != Gdiplus::Ok || frames == 0) return nullptr;

  auto image = std::make_unique<ImageInfo>();
  // Set before any frame is stored, so that an early return further down frees the frames
  // collected so far.
  image->releaseFrames = &ReleaseGdiPlusFrames;
  if (frames > 1 && !ReadFrameDelays(bitmap, frames, image->frameDelays)) return nullptr;

  UINT width = 0, height = 0;
  Gdiplus::PixelFormat format = 0;
  if (GdipGetImageWidth(bitmap, &width) != Gdiplus::Ok || GdipGetImageHeight(bitmap, &height) != Gdiplus::Ok ||
      GdipGetImagePixelFormat(bitmap, &format) != Gdiplus::Ok) {
    return nullptr;
  }
  image->width = static_cast<int32_t>(width);
  image->height = static_cast<int32_t>(height);
  image->path = path;
  // Tested first because this format carries the alpha flag too; the next branch would mark it
  // transparent without a look at its pixels.
  if (format == PixelFormat32bppARGB) {
    image->hasAlpha = false;  // decided per pixel below
  } else if (format & PixelFormatAlpha) {
    image->hasAlpha = true;
  } else if (format & PixelFormatIndexed) {
    image->hasAlpha = PaletteHasAlpha(bitmap);
  }

  for (UINT i = 0; i < frames; ++i) {
    if (frames > 1 && GdipImageSelectActiveFrame(bitmap, &Gdiplus::FrameDimensionTime, i) != Gdiplus::Ok) {
      return nullptr;
    }
    HBITMAP frameBitmap = nullptr;
    if (GdipCreateHBITMAPFromBitmap(bitmap, &frameBitmap, kFrameBackground) != Gdiplus::Ok || !frameBitmap) {
      return nullptr;
    }
    // Stored at once, so that the bitmap is still deleted when the clone below fails.
    image->frameBitmaps.push_back(frameBitmap);
    Gdiplus::GpImage* frame = nullptr;
    // Cloned while frame `i` is the active one. The image owns the clone; the source bitmap is
    // disposed on return.
    if (GdipCloneImage(bitmap, &frame) != Gdiplus::Ok || !frame) return nullptr;
    image->frameImages.push_back(frame);
    // Once a frame has shown transparency, the later ones skip the scan.
    if (format == PixelFormat32bppARGB && !image->hasAlpha) image->hasAlpha = HasTransparentPixel(bitmap, width, height);
  }
  return image;
}

}  // namespace ui
