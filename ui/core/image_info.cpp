/*
 * Frees an image's frames through its release function and turns stored delays into display times.
 */
#include "ui/core/image_info.h"

#include <algorithm>

namespace ui {

ImageInfo::~ImageInfo() {
  if (releaseFrames) releaseFrames(*this);
}

int32_t ImageInfo::FrameInterval(int32_t frame) const {
  if (frameDelays.empty() || frame < 0 || static_cast<size_t>(frame) >= frameDelays.size() ||
      static_cast<size_t>(frame) >= FrameCount()) {
    return -1;
  }
  // Widened to 64 bits so that the product cannot overflow. Delay 2 is 20 ms and gives 100, delay
  // 4 gives 50, delay 12 gives 120.
  const int64_t milliseconds = int64_t{frameDelays[static_cast<size_t>(frame)]} * 10;
  if (milliseconds < 30) return 100;
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(milliseconds, 50), 0x7FFFFFFF));
}

}  // namespace ui
