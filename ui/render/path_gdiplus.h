// The path of the render layer: owns one GDI+ path and the last status a call on it failed
// with.
#pragma once

#include "ui/core/render/path.h"

#include <vector>

namespace ui {

class Path_Gdiplus : public IPath {
 public:
  // An empty path with fill mode alternate.
  Path_Gdiplus();
  ~Path_Gdiplus() override;

  std::unique_ptr<IPath> Clone() const override;
  void Reset() override;
  void SetFillMode(Gdiplus::FillMode mode) override;
  Gdiplus::FillMode GetFillMode() const override;
  void StartFigure() override;
  void CloseFigure() override;
  void AddLine(int x1, int y1, int x2, int y2) override;
  void AddLines(const POINT* points, int count) override;
  void AddBezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void AddCurve(const POINT* points, int count) override;
  void AddRect(const RECT& rect) override;
  void AddRectCoords(int left, int top, int right, int bottom) override;
  void AddEllipse(const RECT& rect) override;
  void AddEllipseCoords(int left, int top, int right, int bottom) override;
  void AddArc(int x, int y, int width, int height, float startAngle, float sweepAngle) override;
  void AddPie(int x, int y, int width, int height, float startAngle, float sweepAngle) override;
  void AddPolygon(const POINT* points, int count) override;
  RECT GetBounds(const IPen* pen) const override;
  bool IsContainsPoint(int x, int y) const override;
  bool IsStrokeContainsPoint(int x, int y, const IPen* pen) const override;
  void Transform(const IMatrix* matrix) override;

  Gdiplus::GpPath* GetGpPath() const { return path_; }
  Gdiplus::GpStatus LastStatus() const { return lastStatus_; }

 private:
  explicit Path_Gdiplus(Gdiplus::GpPath* path) : path_(path) {}
  void Record(Gdiplus::GpStatus status) const {
    if (status != Gdiplus::Ok) lastStatus_ = status;
  }
  // The points as GDI+ takes them; empty (and InvalidParameter recorded) for a bad array.
  std::vector<Gdiplus::Point> Copy(const POINT* points, int count) const;

  Gdiplus::GpPath* path_ = nullptr;
  mutable Gdiplus::GpStatus lastStatus_ = Gdiplus::Ok;
};

}  // namespace ui
