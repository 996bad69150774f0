// A control's images: resolving an image name against the resource folders (with a
// per-language variant), the background image's upkeep and the playback of an animated one.
#include <windows.h>
#include <shlwapi.h>

#include "base/path_text.h"
#include "ui/core/control.h"
#include "ui/core/timer_service.h"
#include "ui/core/ui_globals.h"
#include "ui/core/window.h"

namespace ui {
namespace {

// The per-language variant of a path: "_" and the language before the extension of its last
// segment ("..\public\bg.png" gives "..\public\bg_ko.png"); none for a name without extension.
std::wstring LanguageVariant(const std::wstring& path, const std::wstring& language) {
  // The dot is looked for only after the last separator, so dots in folder names do not count. It
  // is the first dot of the file name: "a.b.png" with "ko" gives "a_ko.b.png".
  const size_t segment = path.find_last_of(L"\\/");
  const size_t dot = path.find(L'.', segment == std::wstring::npos ? 0 : segment + 1);
  if (dot == std::wstring::npos) return std::wstring();
  return path.substr(0, dot) + L"_" + language + path.substr(dot);
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// The path of an image name: relative names are resolved against the resource root and the
// window's folder.
static std::wstring ResolveImagePath(const std::wstring& name, const Window* window) {
  std::wstring path = name;
  if (PathIsRelativeW(name.c_str())) {
    // The three parts are joined as they stand, with no separator added between them.
    path = UiGlobals::resourceRoot + (window ? window->GetResourceFolder() : std::wstring()) + name;
  }
  return ToBackslashPath(path);
}

void Control::EnsureImageLoaded(ImageRef& image) {
  // Data already present is kept, so DrawImage can call this on every paint and load only once.
  if (image.data || image.spec.imageName.empty()) return;
  std::wstring path = ResolveImagePath(image.spec.imageName, window);
  if (adaptBkImageToLanguage) {
    const std::wstring& language = UiGlobals::imageLanguage.empty() ? UiGlobals::language : UiGlobals::imageLanguage;
    if (!language.empty()) {
      std::wstring variant = LanguageVariant(path, language);
      // The variant is used only if it exists on disk; otherwise the plain path stays.
      if (!variant.empty() && FileExists(variant)) path = variant;
    }
  }
  image.data = UiGlobals::LoadImageInfo(path);
}

void Control::SetBkImage(const std::wstring& text) {
  // Playback must be stopped while the old image's data is still there, since the frame check
  // depends on it.
  if (bkImage.HasFrames(2)) {
    StopGifPlayback();
    Invalidate();
  }
  bkImage.ReleaseData();
  bkImage.spec.Reset();
  bkImage.spec.Set(text);
  gifAutoPlay = bkImage.spec.playCount != 0;
  // An auto-sized control may change size with its image, so a repaint alone is not enough.
  if (fixedWidth == kSizeAuto || fixedHeight == kSizeAuto) {
    RelayoutAncestor();
  } else {
    Invalidate();
  }
}

// Only picks up an image that is already in the cache and never loads one; otherwise loading is
// left to the first paint.
void Control::PreloadBkImage() {
  if (bkImage.spec.imageName.empty()) return;
  const std::wstring key = UiGlobals::ImageKey(ResolveImagePath(bkImage.spec.imageName, window));
  if (bkImage.data && bkImage.data->path == key) return;
  if (std::shared_ptr<ImageInfo> cached = UiGlobals::CachedImage(key)) bkImage.data = cached;
}

void Control::ReleaseBkImage() { bkImage.ReleaseData(); }

void Control::ClearImageCache() {
  for (auto& [number, group] : stateImages.groups()) group.ClearCache();
  bkImage.ReleaseData();
}

// Serves both as the start and as the timer's tick: the first call shows frame 0 and sets the
// timer, each later call moves one frame on. A play count of 0 does not start playback, a positive
// one ends it after that many loops, and a negative one sets no limit.
void Control::PlayGif() {
  ImageRef& image = bkImage;
  const ImageSpec& spec = image.spec;
  if (!image.HasFrames(2) || (spec.playCount == 0 && !image.playing) ||
      (spec.playCount > 0 && image.completedLoops >= spec.playCount)) {
    StopGifPlayback();
    return;
  }
  const ImageInfo& info = *image.data;
  if (!image.playing) {
    image.currentFrame = 0;
    gifTimerFlag.Cancel();
    const int32_t interval = info.FrameInterval(0);
    if (interval < 0) return;
    image.playing = true;
    TimerService::Instance().AddTimer(gifTimerFlag.ShareWeakFlag(), BindWeak([this] { PlayGif(); }),
                                      static_cast<uint32_t>(interval), -1);
    // The paint that started playback through DrawImage returned without drawing, so another one
    // is needed to show frame 0.
    Invalidate();
    return;
  }
  const int32_t current = info.FrameInterval(image.currentFrame);
  // With 3 frames, the step from frame 2 gives 3, which wraps to 0 and completes a loop; with a
  // play count of 2 the second wrap ends playback.
  if (++image.currentFrame >= static_cast<int32_t>(info.FrameCount())) {
    image.currentFrame = 0;
    ++image.completedLoops;
  }
  const int32_t next = info.FrameInterval(image.currentFrame);
  if (spec.playCount > 0 && image.completedLoops >= spec.playCount) {
    OnGifFinished();
    Invalidate();
    return;
  }
  if (current < 0 || next < 0) {
    StopGifPlayback();
    return;
  }
  // The timer keeps firing at its interval, so it is replaced only when the frame times differ:
  // 100 ms after 100 ms keeps it, 50 ms after 100 ms sets a new one.
  if (current != next) {
    gifTimerFlag.Cancel();
    TimerService::Instance().AddTimer(gifTimerFlag.ShareWeakFlag(), BindWeak([this] { PlayGif(); }),
                                      static_cast<uint32_t>(next), -1);
  }
  Invalidate();
}

// Stops on a chosen frame: 0xFFFF means the last one (index 9 of 10), -1 keeps the current one,
// and other values are taken as the index unchecked.
void Control::StopGif(int32_t frame) {
  if (!bkImage.HasFrames(2)) return;
  StopGifPlayback();
  const int32_t count = static_cast<int32_t>(bkImage.data->FrameCount());
  if (frame == 0xFFFF) {
    bkImage.currentFrame = count > 0 ? count - 1 : 0;
  } else if (frame != -1) {
    bkImage.currentFrame = frame;
  }
  Invalidate();
}

void Control::OnGifFinished() {
  // Must be cleared, or the next paint would call PlayGif again instead of drawing the last frame.
  gifAutoPlay = false;
  StopGif(0xFFFF);
}

}  // namespace ui
