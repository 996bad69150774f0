// Clipping of a device context to a rectangle or a rounded rectangle given in logical
// coordinates. Each create call saves the DC's state and ClearClip restores the most recent
// one, so clips nest like a stack and are cleared in reverse order.
#pragma once

#include <windows.h>

#include "base/weak_callback.h"

namespace ui {

class IClip : public zbase::SupportWeakCallback {
 public:
  virtual ~IClip() = default;

  virtual void CreateClip(HDC dc, RECT rect) = 0;
  virtual void CreateRoundClip(HDC dc, RECT rect, int cornerWidth, int cornerHeight) = 0;
  virtual void ClearClip(HDC dc) = 0;
};

}  // namespace ui
