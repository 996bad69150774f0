// GDI+ paths and matrices. A path keeps its figures as move, line, Bezier and close steps in
// world coordinates; arcs and ellipses become Bezier curves when they are added, so a matrix
// transforms every kind of figure the same way.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdiplus_objects.h"

namespace platform::gdiplus {
namespace {

// Stores figures as a list of steps in a Path and answers questions about them by replaying the
// steps into cairo. The adding calls go through MoveTo, Continue, LineTo, CurveTo and Close; the
// flag figureOpen, which they share, decides whether a new piece joins the figure before it with a
// line or begins with a move. Bounds and hit tests trace the steps onto a scratch context and
// destroy it afterwards. Matrices wrap cairo matrices and can transform a path in place, a list of
// points or, for bounds, just the traced copy.
void MoveTo(Path* path, PointF point) {
  path->ops.push_back(PathOp{PathOp::Move, {point}});
  path->figureOpen = true;
}

// Continues the open figure with a line to the point, or starts a figure there.
void Continue(Path* path, PointF point) {
  if (!path->figureOpen) {
    MoveTo(path, point);
    return;
  }
  path->ops.push_back(PathOp{PathOp::Line, {point}});
}

// Leaves figureOpen alone, as CurveTo does, so callers run MoveTo or Continue first to give the
// line a starting point.
void LineTo(Path* path, PointF point) { path->ops.push_back(PathOp{PathOp::Line, {point}}); }

void CurveTo(Path* path, PointF c1, PointF c2, PointF end) {
  path->ops.push_back(PathOp{PathOp::Curve, {c1, c2, end}});
}

// Looks at the last step rather than at figureOpen, so an empty path stays empty and closing twice
// records one Close. Clearing the flag makes the next Continue start a new figure.
void Close(Path* path) {
  if (!path->ops.empty() && path->ops.back().type != PathOp::Close) path->ops.push_back(PathOp{PathOp::Close, {}});
  path->figureOpen = false;
}

constexpr double kDegrees = M_PI / 180.0;

// The parametric angle of the point that lies at `angle` (degrees) as seen from the centre.
double ParametricAngle(double angle, double rx, double ry) {
  const double radians = angle * kDegrees;
  // Stretching a circle into an ellipse shifts its angles, and this allows for it. With rx = 2, ry
  // = 1 and 45 degrees the result is about 63.4 degrees, whose point (0.894, 0.894) does lie on
  // the 45 degree ray.
  return std::atan2(rx * std::sin(radians), ry * std::cos(radians));
}

// Appends an elliptical arc as Bezier curves of at most 90 degrees each; `connect` joins its
// start to the open figure with a line.
void AddArcCurves(Path* path, double x, double y, double width, double height, double start, double sweep,
                  bool connect) {
  // More than a full turn in either direction would only retrace the ellipse, so it is cut to one.
  sweep = std::clamp(sweep, -360.0, 360.0);
  const double rx = width / 2, ry = height / 2, cx = x + rx, cy = y + ry;
  const auto at = [&](double t) { return PointF(static_cast<REAL>(cx + rx * std::cos(t)), static_cast<REAL>(cy + ry * std::sin(t))); };
  // 360 degrees give 4 pieces and 91 give 2. The small subtraction keeps rounding from adding a
  // piece at exact multiples of 90, and a sweep of 0 still yields one curve of no length.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / 90.0 - 1e-9)));
  double t0 = ParametricAngle(start, rx, ry);
  if (connect) {
    Continue(path, at(t0));
  } else {
    MoveTo(path, at(t0));
  }
  for (int i = 1; i <= pieces; ++i) {
    const double angle = start + sweep * i / pieces;
    // atan2 answers between -pi and pi, so t1 can be a full turn off. On a circle, a start of 170
    // and a sweep of 90 give -100 degrees here, which the loop below turns into 260.
    double t1 = ParametricAngle(angle, rx, ry);
    // Keep t1 on the side of t0 that the sweep goes.
    const double step = sweep / pieces * kDegrees;
    while (step > 0 && t1 < t0) t1 += 2 * M_PI;
    while (step < 0 && t1 > t0) t1 -= 2 * M_PI;
    // If both ends fall on the same parametric angle although the piece has a sweep, the plain
    // step is used so that the curve still advances.
    if (std::abs(t1 - t0) < 1e-12 && std::abs(step) > 1e-9) t1 = t0 + step;
    // The usual handle length for a Bezier arc, about 0.5523 for a quarter turn: radius 10 from
    // (10, 0) to (0, 10) gets the handles (10, 5.52) and (5.52, 10). A negative sweep makes k
    // negative, which points the handles the other way.
    const double k = 4.0 / 3.0 * std::tan((t1 - t0) / 4);
    const PointF p0 = at(t0), p3 = at(t1);
    const PointF c1(static_cast<REAL>(p0.X - k * rx * std::sin(t0)), static_cast<REAL>(p0.Y + k * ry * std::cos(t0)));
    const PointF c2(static_cast<REAL>(p3.X + k * rx * std::sin(t1)), static_cast<REAL>(p3.Y - k * ry * std::cos(t1)));
    CurveTo(path, c1, c2, p3);
    t0 = t1;
  }
}

PointF Transformed(const cairo_matrix_t* matrix, PointF point) {
  double x = point.X, y = point.Y;
  if (matrix) cairo_matrix_transform_point(matrix, &x, &y);
  return PointF(static_cast<REAL>(x), static_cast<REAL>(y));
}

GpStatus CheckPoints(Path* path, const GpPoint* points, INT count, INT least) {
  return path && points && count >= least ? Ok : InvalidParameter;
}

}  // namespace

// The matrix is applied to the points before cairo sees them, so it does not touch the context's
// own transformation or a pen set on it. Steps are added to whatever path `cr` already holds.
void TracePath(cairo_t* cr, const Path* path, const cairo_matrix_t* matrix) {
  for (const PathOp& op : path->ops) {
    const PointF a = Transformed(matrix, op.points[0]);
    switch (op.type) {
      case PathOp::Move:
        cairo_move_to(cr, a.X, a.Y);
        break;
      case PathOp::Line:
        cairo_line_to(cr, a.X, a.Y);
        break;
      case PathOp::Curve: {
        const PointF b = Transformed(matrix, op.points[1]), c = Transformed(matrix, op.points[2]);
        cairo_curve_to(cr, a.X, a.Y, b.X, b.Y, c.X, c.Y);
        break;
      }
      case PathOp::Close:
        cairo_close_path(cr);
        break;
    }
  }
}

void AppendCairoPath(Path* path, cairo_t* cr) {
  cairo_path_t* copy = cairo_copy_path(cr);
  // A cairo element is a header followed by its points, and header.length counts both: a curve
  // takes 4 entries, with its points at data[1] to data[3].
  for (int i = 0; i < copy->num_data; i += copy->data[i].header.length) {
    const cairo_path_data_t* data = &copy->data[i];
    const auto point = [&](int n) { return PointF(static_cast<REAL>(data[n].point.x), static_cast<REAL>(data[n].point.y)); };
    switch (data->header.type) {
      case CAIRO_PATH_MOVE_TO:
        MoveTo(path, point(1));
        break;
      case CAIRO_PATH_LINE_TO:
        LineTo(path, point(1));
        break;
      case CAIRO_PATH_CURVE_TO:
        CurveTo(path, point(1), point(2), point(3));
        break;
      case CAIRO_PATH_CLOSE_PATH:
        Close(path);
        break;
    }
  }
  cairo_path_destroy(copy);
  // cairo_copy_path puts a move after a closed figure, and MoveTo sets the flag for it; without
  // this reset the next piece added would be joined to that point.
  path->figureOpen = false;
}

}  // namespace platform::gdiplus

using namespace platform::gdiplus;
namespace gdi = platform::gdi;

namespace Gdiplus::DllExports {

GpStatus WINAPI GdipCreatePath(FillMode fillMode, GpPath** result) {
  if (!result || (fillMode != FillModeAlternate && fillMode != FillModeWinding)) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  auto* path = new Path;
  path->fillMode = fillMode;
  *result = HandleOf<GpPath>(path);
  return Ok;
}

GpStatus WINAPI GdipClonePath(GpPath* handle, GpPath** result) {
  return CloneAs<Path>(handle, result);
}

GpStatus WINAPI GdipDeletePath(GpPath* handle) { return DeleteAs<Path>(handle); }

GpStatus WINAPI GdipResetPath(GpPath* handle) {
  Path* path = As<Path>(handle);
  if (!path) return InvalidParameter;
  path->ops.clear();
  path->figureOpen = false;
  path->fillMode = FillModeAlternate;
  return Ok;
}

GpStatus WINAPI GdipSetPathFillMode(GpPath* handle, FillMode fillMode) {
  Path* path = As<Path>(handle);
  if (!path || (fillMode != FillModeAlternate && fillMode != FillModeWinding)) return InvalidParameter;
  path->fillMode = fillMode;
  return Ok;
}

GpStatus WINAPI GdipGetPathFillMode(GpPath* handle, FillMode* fillMode) {
  Path* path = As<Path>(handle);
  if (!path || !fillMode) return InvalidParameter;
  *fillMode = path->fillMode;
  return Ok;
}

GpStatus WINAPI GdipGetPointCount(GpPath* handle, INT* count) {
  Path* path = As<Path>(handle);
  if (!path || !count) return InvalidParameter;
  INT points = 0;
  // Counts what the steps contribute: a rectangle is a move and three lines, so 4 points, and an
  // ellipse is a move and four curves, so 13. Close adds none.
  for (const PathOp& op : path->ops) points += op.type == PathOp::Curve ? 3 : op.type == PathOp::Close ? 0 : 1;
  *count = points;
  return Ok;
}

// Nothing is recorded here; the next piece sees the cleared flag and begins with a move.
GpStatus WINAPI GdipStartPathFigure(GpPath* handle) {
  Path* path = As<Path>(handle);
  if (!path) return InvalidParameter;
  path->figureOpen = false;
  return Ok;
}

GpStatus WINAPI GdipClosePathFigure(GpPath* handle) {
  Path* path = As<Path>(handle);
  if (!path) return InvalidParameter;
  Close(path);
  return Ok;
}

GpStatus WINAPI GdipAddPathLine(GpPath* handle, REAL x1, REAL y1, REAL x2, REAL y2) {
  Path* path = As<Path>(handle);
  if (!path) return InvalidParameter;
  // With a figure open this adds a connecting line to the first point, so successive calls build
  // one figure until it is closed or a new one is started.
  Continue(path, PointF(x1, y1));
  LineTo(path, PointF(x2, y2));
  return Ok;
}

GpStatus WINAPI GdipAddPathLineI(GpPath* path, INT x1, INT y1, INT x2, INT y2) {
  return GdipAddPathLine(path, x1, y1, x2, y2);
}

GpStatus WINAPI GdipAddPathLine2I(GpPath* handle, const GpPoint* points, INT count) {
  Path* path = As<Path>(handle);
  if (CheckPoints(path, points, count, 1) != Ok) return InvalidParameter;
  Continue(path, PointF(points[0].X, points[0].Y));
  for (INT i = 1; i < count; ++i) LineTo(path, PointF(points[i].X, points[i].Y));
  return Ok;
}

GpStatus WINAPI GdipAddPathBezierI(GpPath* handle, INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4, INT y4) {
  Path* path = As<Path>(handle);
  if (!path) return InvalidParameter;
  Continue(path, PointF(x1, y1));
  CurveTo(path, PointF(x2, y2), PointF(x3, y3), PointF(x4, y4));
  return Ok;
}

GpStatus WINAPI GdipAddPathCurveI(GpPath* handle, const GpPoint* points, INT count) {
  Path* path = As<Path>(handle);
  if (CheckPoints(path, points, count, 2) != Ok) return InvalidParameter;
  // A cardinal spline of tension 0.5 as Bezier segments; the end points repeat themselves.
  constexpr double kTension = 0.5 / 3;
  // Indexes before the first and after the last point are clamped, so the first segment uses point
  // 0 as its own predecessor.
  const auto point = [&](INT i) { return points[std::clamp(i, 0, count - 1)]; };
  Continue(path, PointF(points[0].X, points[0].Y));
  for (INT i = 0; i + 1 < count; ++i) {
    const GpPoint p0 = point(i - 1), p1 = point(i), p2 = point(i + 1), p3 = point(i + 2);
    // The handles follow the line between the neighbouring points. For (0, 0), (30, 30), (60, 0)
    // the first segment gets c1 = (5, 5) and c2 = (20, 30). The next segment uses the same
    // neighbours at (30, 30), so the curve passes through it without a corner.
    const PointF c1(static_cast<REAL>(p1.X + (p2.X - p0.X) * kTension), static_cast<REAL>(p1.Y + (p2.Y - p0.Y) * kTension));
    const PointF c2(static_cast<REAL>(p2.X - (p3.X - p1.X) * kTension), static_cast<REAL>(p2.Y - (p3.Y - p1.Y) * kTension));
    CurveTo(path, c1, c2, PointF(p2.X, p2.Y));
  }
  return Ok;
}

GpStatus WINAPI GdipAddPathRectangleI(GpPath* handle, INT x, INT y, INT width, INT height) {
  Path* path = As<Path>(handle);
  if (!path || width < 0 || height < 0) return InvalidParameter;
  // An empty rectangle is accepted but adds no steps, and it leaves an open figure open.
  if (width == 0 || height == 0) return Ok;
  MoveTo(path, PointF(x, y));
  LineTo(path, PointF(x + width, y));
  LineTo(path, PointF(x + width, y + height));
  LineTo(path, PointF(x, y + height));
  Close(path);
  return Ok;
}

GpStatus WINAPI GdipAddPathEllipseI(GpPath* handle, INT x, INT y, INT width, INT height) {
  Path* path = As<Path>(handle);
  if (!path || width < 0 || height < 0) return InvalidParameter;
  if (width == 0 || height == 0) return Ok;
  AddArcCurves(path, x, y, width, height, 0, 360, false);
  Close(path);
  return Ok;
}

GpStatus WINAPI GdipAddPathArc(GpPath* handle, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                               REAL sweepAngle) {
  Path* path = As<Path>(handle);
  if (!path || width < 0 || height < 0) return InvalidParameter;
  if (width == 0 || height == 0) return Ok;
  // The arc joins the open figure and is not closed, so a line added next continues from its end.
  AddArcCurves(path, x, y, width, height, startAngle, sweepAngle, true);
  return Ok;
}

GpStatus WINAPI GdipAddPathArcI(GpPath* path, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle) {
  return GdipAddPathArc(path, x, y, width, height, startAngle, sweepAngle);
}

GpStatus WINAPI GdipAddPathPieI(GpPath* handle, INT x, INT y, INT width, INT height, REAL startAngle,
                                REAL sweepAngle) {
  Path* path = As<Path>(handle);
  if (!path || width < 0 || height < 0) return InvalidParameter;
  if (width == 0 || height == 0) return Ok;
  path->figureOpen = false;
  // Starts at the centre, halves kept, so a width of 5 puts it at x + 2.5. The connecting arc then
  // draws the first straight side and Close the second.
  MoveTo(path, PointF(x + width / 2.0f, y + height / 2.0f));
  AddArcCurves(path, x, y, width, height, startAngle, sweepAngle, true);
  Close(path);
  return Ok;
}

GpStatus WINAPI GdipAddPathPolygonI(GpPath* handle, const GpPoint* points, INT count) {
  Path* path = As<Path>(handle);
  if (CheckPoints(path, points, count, 3) != Ok) return InvalidParameter;
  MoveTo(path, PointF(points[0].X, points[0].Y));
  for (INT i = 1; i < count; ++i) LineTo(path, PointF(points[i].X, points[i].Y));
  Close(path);
  return Ok;
}

GpStatus WINAPI GdipGetPathWorldBoundsI(GpPath* handle, GpRect* bounds, const GpMatrix* matrixHandle,
                                        const GpPen* penHandle) {
  Path* path = As<Path>(handle);
  const Matrix* matrix = As<Matrix>(matrixHandle);
  const Pen* pen = As<Pen>(penHandle);
  // The matrix and the pen are optional: a null handle means none, while a handle of the wrong
  // kind is refused instead of being treated as absent.
  if (!path || !bounds || (matrixHandle && !matrix) || (penHandle && !pen)) return InvalidParameter;
  if (path->ops.empty()) {
    *bounds = GpRect(0, 0, 0, 0);
    return Ok;
  }
  cairo_t* cr = ScratchContext();
  TracePath(cr, path, matrix ? &matrix->matrix : nullptr);
  double x1, y1, x2, y2;
  if (pen) {
    SetPenStyle(cr, pen);
    // Includes the area the pen covers around the outline, whereas the branch without a pen
    // measures the bare geometry.
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  } else {
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  }
  cairo_destroy(cr);
  // Rounding noise of transformed points (a quarter turn leaves 1e-15) does not move an edge.
  constexpr double kNoise = 1e-4;
  // The edges are rounded outwards to whole units after the tolerance is taken off: 9.9999999 to
  // 20.0000001 gives 10 to 20, not 9 to 21, while 9.5 still becomes 9.
  const INT left = static_cast<INT>(std::floor(x1 + kNoise)), top = static_cast<INT>(std::floor(y1 + kNoise));
  *bounds = GpRect(left, top, static_cast<INT>(std::ceil(x2 - kNoise)) - left,
                   static_cast<INT>(std::ceil(y2 - kNoise)) - top);
  return Ok;
}

GpStatus WINAPI GdipIsVisiblePathPointI(GpPath* handle, INT x, INT y, GpGraphics*, BOOL* result) {
  Path* path = As<Path>(handle);
  if (!path || !result) return InvalidParameter;
  cairo_t* cr = ScratchContext();
  TracePath(cr, path);
  // The rule matters where figures overlap: a point inside two nested rectangles drawn in the same
  // direction is outside with the alternate mode and inside with the winding mode.
  cairo_set_fill_rule(cr, path->fillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  *result = cairo_in_fill(cr, x, y) ? TRUE : FALSE;
  cairo_destroy(cr);
  return Ok;
}

GpStatus WINAPI GdipIsOutlineVisiblePathPointI(GpPath* handle, INT x, INT y, GpPen* penHandle, GpGraphics*,
                                               BOOL* result) {
  Path* path = As<Path>(handle);
  Pen* pen = As<Pen>(penHandle);
  if (!path || !pen || !result) return InvalidParameter;
  cairo_t* cr = ScratchContext();
  TracePath(cr, path);
  SetPenStyle(cr, pen);
  *result = cairo_in_stroke(cr, x, y) ? TRUE : FALSE;
  cairo_destroy(cr);
  return Ok;
}

GpStatus WINAPI GdipTransformPath(GpPath* handle, GpMatrix* matrixHandle) {
  Path* path = As<Path>(handle);
  if (!path) return InvalidParameter;
  if (!matrixHandle) return Ok;
  Matrix* matrix = As<Matrix>(matrixHandle);
  if (!matrix) return InvalidParameter;
  for (PathOp& op : path->ops) {
    // Moving the control points is enough, since an affine matrix maps a Bezier curve to the curve
    // of its mapped points. The unused slots of the other steps change too, but they are not read.
    for (PointF& point : op.points) point = Transformed(&matrix->matrix, point);
  }
  return Ok;
}

GpStatus WINAPI GdipCreateMatrix(GpMatrix** result) {
  if (!result) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  *result = HandleOf<GpMatrix>(new Matrix);
  return Ok;
}

GpStatus WINAPI GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** result) {
  if (!result) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  auto* matrix = new Matrix;
  // Cairo takes the elements in the same order as GDI+: x becomes m11 * x + m21 * y + dx, and y
  // becomes m12 * x + m22 * y + dy.
  cairo_matrix_init(&matrix->matrix, m11, m12, m21, m22, dx, dy);
  *result = HandleOf<GpMatrix>(matrix);
  return Ok;
}

GpStatus WINAPI GdipCloneMatrix(GpMatrix* handle, GpMatrix** result) {
  return CloneAs<Matrix>(handle, result);
}

GpStatus WINAPI GdipDeleteMatrix(GpMatrix* handle) { return DeleteAs<Matrix>(handle); }

namespace {

// Prepend: the step applies to points before the existing transformation; append: after.
GpStatus Combine(GpMatrix* handle, const cairo_matrix_t& step, MatrixOrder order) {
  Matrix* matrix = As<Matrix>(handle);
  if (!matrix || (order != MatrixOrderPrepend && order != MatrixOrderAppend)) return InvalidParameter;
  cairo_matrix_t result;
  // cairo_matrix_multiply applies its first operand first. With a matrix that doubles and a
  // translation by 10, x = 1 goes to 11 and then 22 when prepended, but to 2 and then 12 when
  // appended.
  if (order == MatrixOrderPrepend) {
    cairo_matrix_multiply(&result, &step, &matrix->matrix);
  } else {
    cairo_matrix_multiply(&result, &matrix->matrix, &step);
  }
  matrix->matrix = result;
  return Ok;
}

}  // namespace

GpStatus WINAPI GdipTranslateMatrix(GpMatrix* matrix, REAL offsetX, REAL offsetY, MatrixOrder order) {
  cairo_matrix_t step;
  cairo_matrix_init_translate(&step, offsetX, offsetY);
  return Combine(matrix, step, order);
}

GpStatus WINAPI GdipScaleMatrix(GpMatrix* matrix, REAL scaleX, REAL scaleY, MatrixOrder order) {
  cairo_matrix_t step;
  cairo_matrix_init_scale(&step, scaleX, scaleY);
  return Combine(matrix, step, order);
}

GpStatus WINAPI GdipRotateMatrix(GpMatrix* matrix, REAL angle, MatrixOrder order) {
  cairo_matrix_t step;
  // The angle comes in degrees and cairo wants radians. A positive angle turns the x axis towards
  // the y axis, so 90 takes (1, 0) to (0, 1).
  cairo_matrix_init_rotate(&step, angle * kDegrees);
  return Combine(matrix, step, order);
}

GpStatus WINAPI GdipGetMatrixElements(const GpMatrix* handle, REAL* elements) {
  const Matrix* matrix = As<Matrix>(handle);
  if (!matrix || !elements) return InvalidParameter;
  const cairo_matrix_t& m = matrix->matrix;
  // Listed in the argument order of GdipCreateMatrix2, so the elements read here can be passed
  // back to it.
  const double values[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  for (int i = 0; i < 6; ++i) elements[i] = static_cast<REAL>(values[i]);
  return Ok;
}

GpStatus WINAPI GdipTransformMatrixPoints(GpMatrix* handle, GpPointF* points, INT count) {
  Matrix* matrix = As<Matrix>(handle);
  if (!matrix || !points || count <= 0) return InvalidParameter;
  for (INT i = 0; i < count; ++i) points[i] = Transformed(&matrix->matrix, points[i]);
  return Ok;
}

}  // namespace Gdiplus::DllExports
