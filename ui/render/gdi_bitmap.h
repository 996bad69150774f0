// The surface of a render context: one 32-bit DIB section (blue, green, red, alpha; rows
// packed without padding), owned until it is detached.
#pragma once

#include "ui/core/render/bitmap.h"

namespace ui {

class GdiBitmap : public IBitmap {
 public:
  GdiBitmap() = default;
  ~GdiBitmap() override;
  GdiBitmap(const GdiBitmap&) = delete;
  GdiBitmap& operator=(const GdiBitmap&) = delete;

  bool Init(HDC dc, int width, int height, bool flip) override;
  void Clear() override;
  HBITMAP DetachBitmap() override;
  HBITMAP GetBitmap() const override { return bitmap_; }
  void* GetBits() const override { return bits_; }
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  void ClearAlpha(const RECT& rect, uint8_t value) override;
  void RestoreAlpha(const RECT& rect, const RECT& cornerInsets, uint8_t key) override;

 private:
  void Forget();
  // `rect` limited to the bitmap; false when nothing of it is left.
  bool Clip(const RECT& rect, RECT& clipped) const;

  HBITMAP bitmap_ = nullptr;
  uint8_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace ui
