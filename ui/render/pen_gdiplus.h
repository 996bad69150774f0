// The pen of the render layer: owns one GDI+ pen and the last status a call on it failed with.
#pragma once

#include "ui/core/render/pen.h"

namespace ui {

class Pen_GdiPlus : public IPen {
 public:
  // A pen of the colour and width, in world units.
  Pen_GdiPlus(DWORD color, int width);
  ~Pen_GdiPlus() override;

  std::unique_ptr<IPen> Clone() const override;
  void SetWidth(int width) override;
  int GetWidth() const override;
  void SetColor(DWORD color) override;
  void SetStartCap(Gdiplus::LineCap cap) override;
  void SetEndCap(Gdiplus::LineCap cap) override;
  void SetDashCap(Gdiplus::DashCap cap) override;
  Gdiplus::LineCap GetStartCap() const override;
  Gdiplus::LineCap GetEndCap() const override;
  Gdiplus::DashCap GetDashCap() const override;
  void SetLineJoin(Gdiplus::LineJoin join) override;
  Gdiplus::LineJoin GetLineJoin() const override;
  void SetDashStyle(Gdiplus::DashStyle style) override;
  Gdiplus::DashStyle GetDashStyle() const override;

  Gdiplus::GpPen* GetGpPen() const { return pen_; }
  Gdiplus::GpStatus LastStatus() const { return lastStatus_; }

 private:
  Pen_GdiPlus(DWORD color, Gdiplus::GpPen* pen) : IPen(color), pen_(pen) {}
  void Record(Gdiplus::GpStatus status) const {
    if (status != Gdiplus::Ok) lastStatus_ = status;
  }

  Gdiplus::GpPen* pen_ = nullptr;
  mutable Gdiplus::GpStatus lastStatus_ = Gdiplus::Ok;
};

}  // namespace ui
