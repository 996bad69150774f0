// A decoded image shared by every control that shows the same file, with one bitmap per frame
// for animated images. The image cache of UiGlobals hands it out; the last holder frees it.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

struct ImageInfo {
  ImageInfo() = default;
  ImageInfo(const ImageInfo&) = delete;
  ImageInfo& operator=(const ImageInfo&) = delete;
  // Frees the frames through `releaseFrames`, which the decoder that made them sets (the GDI+
  // decoder deletes every HBITMAP and disposes every drawable frame).
  ~ImageInfo();

  int32_t width = 0;
  int32_t height = 0;
  std::wstring path;  // the cache key it was loaded under
  bool hasAlpha = false;
  // One delay per frame in hundredths of a second; only for more than one frame.
  std::vector<uint32_t> frameDelays;
  std::vector<HBITMAP> frameBitmaps;
  std::vector<Gdiplus::GpImage*> frameImages;
  bool cached = false;  // set by the cache; its deleter then erases the entry
  std::function<void(ImageInfo&)> releaseFrames;

  size_t FrameCount() const { return frameImages.size(); }
  // The display time of a frame in milliseconds: 10 x its delay, 100 for delays below 30 ms,
  // at least 50; none (-1) without delays or for an index beyond the frames.
  int32_t FrameInterval(int32_t frame) const;
};

// Builds the image from a decoded GDI+ bitmap, which passes into it (it is disposed when the
// image cannot be built). Null for an error status, a failed frame or delay read.
std::unique_ptr<ImageInfo> LoadImageFrames(Gdiplus::GpBitmap* bitmap, const std::wstring& path);

}  // namespace ui
