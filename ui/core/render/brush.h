// A brush of the render layer: one colour, or a texture tiled from a bitmap. Created by the
// render factory and owned by the caller; IRenderContext::FillPath fills with it.
#pragma once

#include <windows.h>

#include <memory>

#include "base/weak_callback.h"

namespace ui {

class IBitmap;

class IBrush : public zbase::SupportWeakCallback {
 public:
  explicit IBrush(DWORD color) : color_(color) {}
  virtual ~IBrush() = default;

  virtual std::unique_ptr<IBrush> Clone() const = 0;
  // The solid colour (ARGB); 0 for a texture brush.
  virtual DWORD GetColor() const { return color_; }
  // Not set by anything in the framework: null.
  virtual IBitmap* GetBitmap() const { return bitmap_; }

 protected:
  DWORD color_;
  IBitmap* bitmap_ = nullptr;
};

}  // namespace ui
