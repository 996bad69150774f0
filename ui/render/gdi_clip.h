// Clipping of a device context: each create call saves the DC's state and narrows its clip
// region; ClearClip restores the most recent save.
#pragma once

#include "ui/core/render/clip.h"

namespace ui {

class GdiClip : public IClip {
 public:
  // Rectangles are logical: the DC's window origin is taken off to get device pixels.
  void CreateClip(HDC dc, RECT rect) override;
  void CreateRoundClip(HDC dc, RECT rect, int cornerWidth, int cornerHeight) override;
  void ClearClip(HDC dc) override;
};

}  // namespace ui
