// Image attribute strings ("file='bg.png' corner='4,4,4,4' fade='128'") and a control's
// reference to an image: the parsed spec, the shared decoded image and the playback state of
// an animated one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ui/core/image_info.h"

namespace ui {

struct ImageSpec {
  std::wstring attributeString;
  std::wstring imageName;
  RECT destination = {-1, -1, -1, -1};
  RECT source = {-1, -1, -1, -1};
  RECT corner = {0, 0, 0, 0};
  uint8_t fade = 255;
  bool xTiled = false;
  bool yTiled = false;
  int32_t playCount = -1;  // negative: without end; 0: not animated; n: loops

  void Reset();
  // Applies the keys of an attribute string; a malformed pair ends the parse and keeps what
  // came before. A text without "=" leaves the image name as it is.
  void Parse(const std::wstring& text);
  // The text as attribute string and image name, then parsed.
  void Set(const std::wstring& text);
  bool HasDestination() const;
  bool HasSource() const;
};

struct ImageRef {
  ImageSpec spec;
  std::shared_ptr<ImageInfo> data;
  int32_t currentFrame = 0;
  bool playing = false;
  int32_t completedLoops = 0;

  void ReleaseData();
  bool HasFrames(size_t atLeast) const { return data && data->FrameCount() >= atLeast; }
};

// Number lists of layout files: decimal numbers each read like an integer (leading blanks, a
// sign; reading stops at the first other character), separated by one character. Missing
// numbers count as 0.
RECT ParseRectList(const std::wstring& text);
POINT ParsePointList(const std::wstring& text);
// An integer as layout files write it: 0 when no digits follow.
int32_t ParseLayoutInt(const std::wstring& text);

}  // namespace ui
