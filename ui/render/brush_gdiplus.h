// The brush of the render layer: one GDI+ solid brush, or one texture brush over a copy of a
// bitmap. IRenderContext::FillPath fills with whichever is set.
#pragma once

#include "ui/core/render/brush.h"

#include <objidl.h>
#include <gdiplus.h>

namespace ui {

class Brush_Gdiplus : public IBrush {
 public:
  // A solid brush of the colour.
  explicit Brush_Gdiplus(DWORD color);
  // A texture brush tiling a copy of the bitmap; the caller keeps its bitmap.
  explicit Brush_Gdiplus(HBITMAP bitmap);
  ~Brush_Gdiplus() override;

  std::unique_ptr<IBrush> Clone() const override;

  Gdiplus::GpBrush* GetSolid() const { return solid_; }
  Gdiplus::GpBrush* GetTexture() const { return texture_; }
  Gdiplus::GpStatus LastStatus() const { return lastStatus_; }

 private:
  Brush_Gdiplus(DWORD color, Gdiplus::GpBrush* solid, Gdiplus::GpBrush* texture)
      : IBrush(color), solid_(solid), texture_(texture) {}
  void Record(Gdiplus::GpStatus status) const {
    if (status != Gdiplus::Ok) lastStatus_ = status;
  }

  Gdiplus::GpBrush* solid_ = nullptr;
  Gdiplus::GpBrush* texture_ = nullptr;
  mutable Gdiplus::GpStatus lastStatus_ = Gdiplus::Ok;
};

}  // namespace ui
