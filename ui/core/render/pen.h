// A pen of the render layer: colour, width, caps, join and dash style. Created by the render
// factory (IRenderFactory::CreatePen) and owned by the caller; used by IRenderContext to draw
// lines, curves and path outlines.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "base/weak_callback.h"

namespace ui {

class IPen : public zbase::SupportWeakCallback {
 public:
  explicit IPen(DWORD color) : color_(color) {}
  virtual ~IPen() = default;

  virtual std::unique_ptr<IPen> Clone() const = 0;
  virtual void SetWidth(int width) = 0;
  virtual int GetWidth() const = 0;
  virtual void SetColor(DWORD color) = 0;
  // The colour given at creation or by SetColor (ARGB).
  virtual DWORD GetColor() const { return color_; }
  virtual void SetStartCap(Gdiplus::LineCap cap) = 0;
  virtual void SetEndCap(Gdiplus::LineCap cap) = 0;
  virtual void SetDashCap(Gdiplus::DashCap cap) = 0;
  virtual Gdiplus::LineCap GetStartCap() const = 0;
  virtual Gdiplus::LineCap GetEndCap() const = 0;
  virtual Gdiplus::DashCap GetDashCap() const = 0;
  virtual void SetLineJoin(Gdiplus::LineJoin join) = 0;
  virtual Gdiplus::LineJoin GetLineJoin() const = 0;
  virtual void SetDashStyle(Gdiplus::DashStyle style) = 0;
  virtual Gdiplus::DashStyle GetDashStyle() const = 0;

 protected:
  DWORD color_;
};

}  // namespace ui
