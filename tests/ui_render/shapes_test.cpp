// Lines, rectangles, round rectangles, ellipses and paths: exact where the pixels are
// defined, coverage inside and nothing outside for anti-aliased shapes.
#include "tests/ui_render/render_fixture.h"
#include "ui/core/render/brush.h"
#include "ui/core/render/matrix.h"
#include "ui/core/render/path.h"
#include "ui/core/render/pen.h"

namespace rendertest {
namespace {

// Each test asks the fixture for a fresh context or builds paths, pens, brushes and matrices
// through factory_, and then checks either pixels copied out with Read or the object's own
// answers, such as bounds and hit tests. Untouched pixels are expected to read 0, so a check for 0
// means nothing was drawn there. Where smoothing makes edge values inexact, the tests compare
// alpha against a threshold instead of an exact colour. Keep is given some of the pictures under a
// name.
constexpr DWORD kBlack = 0xFF000000;

using ShapeTest = RenderTest;

TEST_F(ShapeTest, OnePixelLineCoversExactlyItsRow) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(20, 10);
  context->DrawLine(RECT{0, 5, 19, 5}, 1, kBlack);
  const Pixels pixels = Read(*context);
  // The two ends are left out, so this fixes the row and thickness of the line but not how its
  // ends are drawn. A line shifted by half a pixel, or smoothed, would leave partial ink in row 4
  // or 6 and fail the checks for 0.
  for (int x = 1; x < 18; ++x) {
    EXPECT_EQ(pixels.At(x, 5), kBlack) << x;
    EXPECT_EQ(pixels.At(x, 4), 0u) << x;
    EXPECT_EQ(pixels.At(x, 6), 0u) << x;
  }
}

TEST_F(ShapeTest, RectangleOutlineRunsOnItsEdgesInclusive) {
  // The control base's one-pixel border of a 10 x 10 control.
  std::unique_ptr<ui::IRenderContext> context = NewContext(12, 12);
  // Right and bottom name the last row and column that get ink, so a control of size 10 passes 9.
  // This differs from the filled shapes, where the right and bottom edges stay empty.
  context->DrawRect(RECT{0, 0, 9, 9}, 1, kBlack);
  const Pixels pixels = Read(*context);
  Keep(pixels, "rect_outline");
  for (int i = 0; i <= 9; ++i) {
    EXPECT_EQ(pixels.At(i, 0), kBlack) << i;
    EXPECT_EQ(pixels.At(i, 9), kBlack) << i;
    EXPECT_EQ(pixels.At(0, i), kBlack) << i;
    EXPECT_EQ(pixels.At(9, i), kBlack) << i;
  }
  EXPECT_EQ(pixels.At(5, 5), 0u);
  // Column 10 and row 10 lie just past the border. The canvas is 12 wide so that an outline one
  // pixel too large shows up here instead of being cut off.
  EXPECT_EQ(pixels.At(10, 5), 0u);
  EXPECT_EQ(pixels.At(5, 10), 0u);
}

TEST_F(ShapeTest, FilledEllipseCoversItsInsideAndNothingOutsideItsBox) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(30, 30);
  context->FillEllipse(RECT{5, 5, 25, 25}, 0xFF2060C0);
  const Pixels pixels = Read(*context);
  Keep(pixels, "ellipse");
  EXPECT_EQ(pixels.At(15, 15), 0xFF2060C0u);
  EXPECT_EQ(pixels.At(15, 6), 0xFF2060C0u);
  // The centre is (15, 15) and the radius 10. This pixel is 9 away on both axes, about 12.7 in
  // all, so even a smoothed edge cannot reach it.
  EXPECT_EQ(pixels.At(6, 6), 0u);  // outside the circle, inside its box
  const RECT ink = InkBox(pixels);
  EXPECT_GE(ink.left, 5);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.right, 25);
  EXPECT_LE(ink.bottom, 25);
}

TEST_F(ShapeTest, EllipseOutlineLeavesItsInsideEmpty) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(30, 30);
  // The pen is centred on the edge of the ellipse, so a width of 2 reaches about one pixel to each
  // side and stays far from the centre. The two points checked are the top and the rightmost point
  // of that edge.
  context->DrawEllipse(RECT{5, 5, 25, 25}, 2, kBlack);
  const Pixels pixels = Read(*context);
  EXPECT_EQ(pixels.At(15, 15), 0u);
  EXPECT_GT(A(pixels.At(15, 5)), 128);
  EXPECT_GT(A(pixels.At(25, 15)), 128);
}

TEST_F(ShapeTest, RoundRectangleHasStraightEdgesAndRoundedCorners) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(40, 30);
  context->DrawRoundRect(RECT{2, 2, 37, 27}, SIZE{12, 12}, 1, kBlack);
  const Pixels pixels = Read(*context);
  Keep(pixels, "round_rect");
  EXPECT_GT(A(pixels.At(20, 2)), 200);   // top edge
  EXPECT_GT(A(pixels.At(20, 27)), 200);  // bottom edge
  EXPECT_GT(A(pixels.At(2, 15)), 200);   // left edge
  EXPECT_GT(A(pixels.At(37, 15)), 200);  // right edge
  // Taking 12 as the full width of the corner ellipse gives a radius of 6 around (8, 8). The point
  // (2, 2) is about 8.5 from there, 2.5 beyond the arc, so at most faint ink is accepted.
  EXPECT_LT(A(pixels.At(2, 2)), 64);     // the corner is cut
  EXPECT_EQ(pixels.At(20, 15), 0u);
}

TEST_F(ShapeTest, PathsFillWithTheSolidBrushAndOutlineWithThePen) {
  std::unique_ptr<ui::IPath> path = factory_.CreatePath();
  path->AddRect(RECT{2, 2, 12, 12});
  std::unique_ptr<ui::IBrush> brush = factory_.CreateSolidBrush(0xFF00FF00);
  std::unique_ptr<ui::IPen> pen = factory_.CreatePen(kBlack, 1);
  std::unique_ptr<ui::IRenderContext> context = NewContext(20, 20);
  context->FillPath(path.get(), brush.get());
  // The fill is read before the outline is drawn, because the pen's ink on the edges would hide
  // whether the fill stops before column 12. Reading leaves the context usable for the next draw.
  EXPECT_EQ(Read(*context).At(7, 7), 0xFF00FF00u);
  EXPECT_EQ(Read(*context).At(12, 7), 0u);
  context->DrawPath(path.get(), pen.get());
  EXPECT_EQ(Read(*context).At(2, 7), kBlack);
}

TEST_F(ShapeTest, TextureBrushKeepsItsOwnCopyOfTheBitmap) {
  std::unique_ptr<ui::IRenderContext> tile = NewContext(2, 2);
  tile->DrawColor(RECT{0, 0, 2, 2}, 0xFFC08040);
  HBITMAP bitmap = tile->DetachBitmap();
  std::unique_ptr<ui::IBrush> brush = factory_.CreateTextureBrush(bitmap);
  // The bitmap belongs to the test once it is detached. It is deleted before the first fill, so a
  // brush that had only kept the handle would have nothing left to paint with.
  ASSERT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(brush->GetColor(), 0u);
  EXPECT_EQ(brush->GetBitmap(), nullptr);

  std::unique_ptr<ui::IPath> path = factory_.CreatePath();
  // The path is larger than the 2 x 2 tile, so the pixel at (5, 5) gets its colour only if the
  // texture carries on beyond its first copy.
  path->AddRect(RECT{0, 0, 6, 6});
  std::unique_ptr<ui::IRenderContext> context = NewContext(8, 8);
  context->FillPath(path.get(), brush.get());
  EXPECT_EQ(Read(*context).At(5, 5), 0xFFC08040u);
  std::unique_ptr<ui::IBrush> clone = brush->Clone();
  // The clone paints the same colour as the original, so the old fill must be wiped first or the
  // last check would pass on leftover pixels.
  context->Clear();
  context->FillPath(path.get(), clone.get());
  EXPECT_EQ(Read(*context).At(3, 3), 0xFFC08040u);
}

TEST_F(ShapeTest, PathBoundsGrowWithThePen) {
  std::unique_ptr<ui::IPath> path = factory_.CreatePath();
  path->AddLine(10, 10, 30, 10);
  const RECT plain = path->GetBounds(nullptr);
  EXPECT_EQ(plain.left, 10);
  EXPECT_EQ(plain.right, 30);
  std::unique_ptr<ui::IPen> pen = factory_.CreatePen(kBlack, 6);
  const RECT widened = path->GetBounds(pen.get());
  // Half of the pen's width, 6 / 2 = 3, lies on each side of the line. The comparison is one-sided
  // because GDI+ may report bounds larger than the exact stroke.
  EXPECT_LE(widened.top, plain.top - 3);
  EXPECT_GE(widened.bottom, plain.bottom + 3);
}

TEST_F(ShapeTest, PathHitTestsUseTheFillAndTheStroke) {
  std::unique_ptr<ui::IPath> path = factory_.CreatePath();
  path->AddEllipseCoords(0, 0, 20, 20);
  EXPECT_TRUE(path->IsContainsPoint(10, 10));
  EXPECT_FALSE(path->IsContainsPoint(1, 1));
  std::unique_ptr<ui::IPen> pen = factory_.CreatePen(kBlack, 4);
  // A pen of width 4 covers 2 pixels on each side of the edge. The point (10, 0) is on the edge,
  // while the centre is 10 away from it and so belongs to the fill only.
  EXPECT_TRUE(path->IsStrokeContainsPoint(10, 0, pen.get()));
  EXPECT_FALSE(path->IsStrokeContainsPoint(10, 10, pen.get()));
}

TEST_F(ShapeTest, RotationAboutAPointTurnsThePathAboutIt) {
  std::unique_ptr<ui::IPath> path = factory_.CreatePath();
  // Both ends are the same, so the path is a single point and its bounds give its position
  // directly. Its offset from (10, 10) is (10, 0), which a turn of 90 degrees makes (0, 10),
  // giving (10, 20) with y pointing down.
  path->AddLine(20, 10, 20, 10);
  std::unique_ptr<ui::IMatrix> matrix = factory_.CreateMatrix();
  matrix->RotateAt(90, POINT{10, 10});
  path->Transform(matrix.get());
  const RECT bounds = path->GetBounds(nullptr);
  EXPECT_EQ(bounds.left, 10);
  EXPECT_EQ(bounds.top, 20);
  // A null matrix must leave the path where it is.
  path->Transform(nullptr);
  EXPECT_EQ(path->GetBounds(nullptr).top, 20);
}

TEST_F(ShapeTest, ClonedPathsAndPensAreIndependent) {
  std::unique_ptr<ui::IPath> path = factory_.CreatePath();
  path->AddRectCoords(0, 0, 4, 4);
  std::unique_ptr<ui::IPath> clone = path->Clone();
  // The original is emptied after cloning, so the clone keeps its right edge at 4 only if it holds
  // its own points. An empty path reports 0.
  path->Reset();
  EXPECT_EQ(clone->GetBounds(nullptr).right, 4);
  EXPECT_EQ(path->GetBounds(nullptr).right, 0);
  clone->SetFillMode(Gdiplus::FillModeWinding);
  EXPECT_EQ(clone->GetFillMode(), Gdiplus::FillModeWinding);

  std::unique_ptr<ui::IPen> pen = factory_.CreatePen(0xFF102030, 3);
  pen->SetDashStyle(Gdiplus::DashStyleDot);
  pen->SetStartCap(Gdiplus::LineCapRound);
  std::unique_ptr<ui::IPen> copy = pen->Clone();
  // The pen changes only after it was cloned, so the copy must still show the old width and colour
  // as well as the dash style and cap set before.
  pen->SetWidth(7);
  pen->SetColor(0xFFFFFFFF);
  EXPECT_EQ(copy->GetWidth(), 3);
  EXPECT_EQ(copy->GetColor(), 0xFF102030u);
  EXPECT_EQ(copy->GetDashStyle(), Gdiplus::DashStyleDot);
  EXPECT_EQ(copy->GetStartCap(), Gdiplus::LineCapRound);
  EXPECT_EQ(pen->GetWidth(), 7);
}

TEST_F(ShapeTest, DegeneratePathInputAddsNothing) {
  std::unique_ptr<ui::IPath> path = factory_.CreatePath();
  path->AddLines(nullptr, 3);
  const POINT two[2] = {{0, 0}, {5, 5}};
  path->AddPolygon(two, 2);  // a polygon needs three points
  path->AddLines(two, -1);
  path->AddRectCoords(5, 5, 0, 0);
  // An empty path has its right edge at 0. If the two-point polygon, the negative count or the
  // empty rectangle had added anything, the 5 in their coordinates would show up here.
  EXPECT_EQ(path->GetBounds(nullptr).right, 0);
}

TEST_F(ShapeTest, CurvesAndPiesDraw) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(60, 40);
  std::unique_ptr<ui::IPen> pen = factory_.CreatePen(0xFF804000, 2);
  context->DrawBezier(pen.get(), 2, 30, 15, 0, 30, 60, 45, 10);
  context->DrawLineWithPen(pen.get(), 0, 39, 59, 39);
  std::unique_ptr<ui::IPath> path = factory_.CreatePath();
  const POINT points[3] = {{40, 5}, {50, 15}, {58, 5}};
  path->AddCurve(points, 3);
  path->AddPie(2, 2, 16, 16, 0, 90);
  context->DrawPath(path.get(), pen.get());
  const Pixels pixels = Read(*context);
  Keep(pixels, "curves");
  // This is the last row of the canvas, where part of the 2-pixel pen may fall outside, so any ink
  // counts.
  EXPECT_GT(A(pixels.At(30, 39)), 0);
  // A Bezier curve passes through its end points but not, in general, through its control points,
  // so the start at (2, 30) is the place to look for ink.
  EXPECT_GT(A(pixels.At(2, 30)), 0);
  EXPECT_GT(A(pixels.At(10, 10)), 0);  // the pie's radius from its centre
}

}  // namespace
}  // namespace rendertest
