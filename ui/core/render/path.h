// A geometric path of the render layer (figures of lines, curves, rectangles, ellipses, arcs),
// drawn with IRenderContext::DrawPath and filled with IRenderContext::FillPath. Coordinates
// are integers in the context's logical space. Created by the render factory, owned by the
// caller.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

#include "base/weak_callback.h"

namespace ui {

class IMatrix;
class IPen;

class IPath : public zbase::SupportWeakCallback {
 public:
  virtual ~IPath() = default;

  virtual std::unique_ptr<IPath> Clone() const = 0;
  virtual void Reset() = 0;
  virtual void SetFillMode(Gdiplus::FillMode mode) = 0;
  // The fill mode; 0 when it could not be read.
  virtual Gdiplus::FillMode GetFillMode() const = 0;
  virtual void StartFigure() = 0;
  virtual void CloseFigure() = 0;
  virtual void AddLine(int x1, int y1, int x2, int y2) = 0;
  virtual void AddLines(const POINT* points, int count) = 0;
  virtual void AddBezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
  // A cardinal spline through the points.
  virtual void AddCurve(const POINT* points, int count) = 0;
  virtual void AddRect(const RECT& rect) = 0;
  virtual void AddRectCoords(int left, int top, int right, int bottom) = 0;
  virtual void AddEllipse(const RECT& rect) = 0;
  virtual void AddEllipseCoords(int left, int top, int right, int bottom) = 0;
  // Angles in degrees, clockwise from the x axis.
  virtual void AddArc(int x, int y, int width, int height, float startAngle, float sweepAngle) = 0;
  virtual void AddPie(int x, int y, int width, int height, float startAngle, float sweepAngle) = 0;
  virtual void AddPolygon(const POINT* points, int count) = 0;
  // The world bounds, widened by the pen's stroke when one is given.
  virtual RECT GetBounds(const IPen* pen) const = 0;
  virtual bool IsContainsPoint(int x, int y) const = 0;
  virtual bool IsStrokeContainsPoint(int x, int y, const IPen* pen) const = 0;
  // Applies the matrix to the path's points; a null matrix changes nothing.
  virtual void Transform(const IMatrix* matrix) = 0;
};

}  // namespace ui
