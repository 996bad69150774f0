/*
 * Builds and queries one GDI+ path through the flat GDI+ API. The methods hand their arguments to
 * a Gdip call on path_ and pass its status to Record, which keeps the last failure and does not
 * clear it on a later success, so LastStatus can describe a call made long before. Pen and matrix
 * arguments are cast without a check to this layer's GDI+ classes, so objects of another IPen or
 * IMatrix implementation must not be passed in.
 */
#include "ui/render/path_gdiplus.h"

#include "ui/render/matrix_gdiplus.h"
#include "ui/render/pen_gdiplus.h"

namespace ui {

using namespace Gdiplus::DllExports;

namespace {

Gdiplus::GpPen* GpPenOf(const IPen* pen) { return pen ? static_cast<const Pen_GdiPlus*>(pen)->GetGpPen() : nullptr; }

}  // namespace

Path_Gdiplus::Path_Gdiplus() { Record(GdipCreatePath(Gdiplus::FillModeAlternate, &path_)); }

Path_Gdiplus::~Path_Gdiplus() {
  if (path_) GdipDeletePath(path_);
}

// The copy starts with a clean status of its own. A failed clone is recorded on this object, and
// the returned one then holds a null path, which the destructor allows for.
std::unique_ptr<IPath> Path_Gdiplus::Clone() const {
  Gdiplus::GpPath* copy = nullptr;
  Record(GdipClonePath(path_, &copy));
  return std::unique_ptr<IPath>(new Path_Gdiplus(copy));
}

// A non-empty result has exactly count points, which is why callers test only for emptiness and
// then pass count on.
std::vector<Gdiplus::Point> Path_Gdiplus::Copy(const POINT* points, int count) const {
  std::vector<Gdiplus::Point> copy;
  if (!points || count <= 0) {
    Record(Gdiplus::InvalidParameter);
    return copy;
  }
  copy.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) copy.emplace_back(points[i].x, points[i].y);
  return copy;
}

// GDI+ also puts the fill mode back to alternate here, so another mode has to be set again after a
// reset.
void Path_Gdiplus::Reset() { Record(GdipResetPath(path_)); }
void Path_Gdiplus::SetFillMode(Gdiplus::FillMode mode) { Record(GdipSetPathFillMode(path_, mode)); }

Gdiplus::FillMode Path_Gdiplus::GetFillMode() const {
  Gdiplus::FillMode mode = Gdiplus::FillModeAlternate;
  const Gdiplus::GpStatus status = GdipGetPathFillMode(path_, &mode);
  Record(status);
  // The value 0 is FillModeAlternate, so a failure looks like that mode and only LastStatus tells
  // them apart.
  return status == Gdiplus::Ok ? mode : static_cast<Gdiplus::FillMode>(0);
}

void Path_Gdiplus::StartFigure() { Record(GdipStartPathFigure(path_)); }
void Path_Gdiplus::CloseFigure() { Record(GdipClosePathFigure(path_)); }
void Path_Gdiplus::AddLine(int x1, int y1, int x2, int y2) { Record(GdipAddPathLineI(path_, x1, y1, x2, y2)); }

void Path_Gdiplus::AddLines(const POINT* points, int count) {
  const std::vector<Gdiplus::Point> copy = Copy(points, count);
  if (!copy.empty()) Record(GdipAddPathLine2I(path_, copy.data(), count));
}

void Path_Gdiplus::AddBezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Record(GdipAddPathBezierI(path_, x1, y1, x2, y2, x3, y3, x4, y4));
}

void Path_Gdiplus::AddCurve(const POINT* points, int count) {
  const std::vector<Gdiplus::Point> copy = Copy(points, count);
  if (!copy.empty()) Record(GdipAddPathCurveI(path_, copy.data(), count));
}

void Path_Gdiplus::AddRect(const RECT& rect) { AddRectCoords(rect.left, rect.top, rect.right, rect.bottom); }

// GDI+ wants a size, not a second corner: 10, 10, 30, 25 becomes a rectangle 20 wide and 15 high.
void Path_Gdiplus::AddRectCoords(int left, int top, int right, int bottom) {
  Record(GdipAddPathRectangleI(path_, left, top, right - left, bottom - top));
}

void Path_Gdiplus::AddEllipse(const RECT& rect) { AddEllipseCoords(rect.left, rect.top, rect.right, rect.bottom); }

void Path_Gdiplus::AddEllipseCoords(int left, int top, int right, int bottom) {
  Record(GdipAddPathEllipseI(path_, left, top, right - left, bottom - top));
}

void Path_Gdiplus::AddArc(int x, int y, int width, int height, float startAngle, float sweepAngle) {
  Record(GdipAddPathArcI(path_, x, y, width, height, startAngle, sweepAngle));
}

void Path_Gdiplus::AddPie(int x, int y, int width, int height, float startAngle, float sweepAngle) {
  Record(GdipAddPathPieI(path_, x, y, width, height, startAngle, sweepAngle));
}

void Path_Gdiplus::AddPolygon(const POINT* points, int count) {
  const std::vector<Gdiplus::Point> copy = Copy(points, count);
  if (!copy.empty()) Record(GdipAddPathPolygonI(path_, copy.data(), count));
}

// With a pen the bounds grow to take in its stroke; without one they cover the bare outline. If
// the call fails, bounds keeps its initial zeros and the result is an empty rectangle.
RECT Path_Gdiplus::GetBounds(const IPen* pen) const {
  Gdiplus::Rect bounds;
  Record(GdipGetPathWorldBoundsI(path_, &bounds, nullptr, GpPenOf(pen)));
  return RECT{bounds.X, bounds.Y, bounds.X + bounds.Width, bounds.Y + bounds.Height};
}

bool Path_Gdiplus::IsContainsPoint(int x, int y) const {
  BOOL inside = FALSE;
  Record(GdipIsVisiblePathPointI(path_, x, y, nullptr, &inside));
  return inside != FALSE;
}

// Tests the line the pen would draw, not the area inside it. A failed call leaves the answer
// false.
bool Path_Gdiplus::IsStrokeContainsPoint(int x, int y, const IPen* pen) const {
  BOOL inside = FALSE;
  Record(GdipIsOutlineVisiblePathPointI(path_, x, y, GpPenOf(pen), nullptr, &inside));
  return inside != FALSE;
}

// Rewrites the stored points, so repeated transforms add up. A null matrix changes nothing and
// records no error.
void Path_Gdiplus::Transform(const IMatrix* matrix) {
  if (!matrix) return;
  Record(GdipTransformPath(path_, static_cast<const Matrix_Gdiplus*>(matrix)->GetGpMatrix()));
}

}  // namespace ui
