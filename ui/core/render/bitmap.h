// A 32-bit surface of the render layer: one DIB section whose pixels are 4 bytes each in the
// order blue, green, red, alpha (premultiplied), rows packed without padding. Every render
// context draws into one; a control may detach it to keep the picture.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/weak_callback.h"

namespace ui {

class IBitmap : public zbase::SupportWeakCallback {
 public:
  virtual ~IBitmap() = default;

  // Replaces the surface with a zero-filled one of width x height pixels; `flip` makes row 0
  // of the memory the top row (top-down), otherwise the bottom row. False, and empty, for a
  // null DC, a size that is not positive or a failed creation.
  virtual bool Init(HDC dc, int width, int height, bool flip) = 0;
  // Sets every byte to 0; nothing when empty.
  virtual void Clear() = 0;
  // Hands the DIB section to the caller, who deletes it; the bitmap is empty afterwards.
  virtual HBITMAP DetachBitmap() = 0;
  virtual HBITMAP GetBitmap() const = 0;
  virtual void* GetBits() const = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // Sets all four bytes of each pixel inside `rect` (clipped to the bitmap) to `value`.
  virtual void ClearAlpha(const RECT& rect, uint8_t value) = 0;
  // Inside `rect` (clipped), except in the four corner areas that `cornerInsets` cut from the
  // whole bitmap: alpha becomes 0 where it equals a non-zero `key`, else 255.
  virtual void RestoreAlpha(const RECT& rect, const RECT& cornerInsets, uint8_t key) = 0;
};

}  // namespace ui
