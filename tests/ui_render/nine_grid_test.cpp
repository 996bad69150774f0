// Nine-grid images: unscaled corners, stretched edges and middle, tiled middles that cut the
// last tile instead of scaling it, DPI-scaled corners, fades, and the cases that draw nothing.
#include <vector>

#include "tests/ui_render/render_fixture.h"

namespace rendertest {
namespace {

using namespace Gdiplus::DllExports;

// The colour of the source band (row, column), each band 3 pixels of a 9 x 9 image.
constexpr uint32_t kBands[3][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
                                   {0xFFFFFF00, 0xFF808080, 0xFF00FFFF},
                                   {0xFFFF00FF, 0xFF800000, 0xFF008000}};

// Collects the images a test makes through Image and Banded and disposes them at teardown, so a
// test does not free what those two return. HBITMAPs are not collected; each test deletes its own.
class NineGridTest : public RenderTest {
 protected:
  // The images go first because RenderTest::TearDown ends in GdiplusShutdown, and GDI+ objects
  // have to be disposed while GDI+ is still running.
  void TearDown() override {
    for (Gdiplus::GpBitmap* image : images_) GdipDisposeImage(image);
    RenderTest::TearDown();
  }

  // An image of straight ARGB pixels, `width` per row.
  Gdiplus::GpBitmap* Image(int width, int height, std::vector<uint32_t> pixels) {
    Gdiplus::GpBitmap* image = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB,
                                        reinterpret_cast<BYTE*>(pixels.data()), &image),
              Gdiplus::Ok);
    images_.push_back(image);
    return image;
  }

  Gdiplus::GpBitmap* Banded() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 9; ++y) {
      // Integer division turns pixels 0..2, 3..5 and 6..8 into bands 0, 1 and 2: x = 7, y = 4
      // reads kBands[1][2], 0xFF00FFFF.
      for (int x = 0; x < 9; ++x) pixels.push_back(kBands[y / 3][x / 3]);
    }
    return Image(9, 9, pixels);
  }

  std::vector<Gdiplus::GpBitmap*> images_;
};

constexpr RECT kWhole = {0, 0, 9, 9};
// Widths of the left, top, right and bottom borders rather than a rectangle. With 3 on each side
// of the 9 x 9 source, each of the nine pieces is exactly one band of kBands.
constexpr RECT kCorners = {3, 3, 3, 3};

TEST_F(NineGridTest, CornersStayUnscaledWhileEdgesAndMiddleStretch) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(30, 24);
  const RECT dest = {0, 0, 30, 24};
  context->DrawImageGdiPlus(dest, Banded(), dest, kWhole, kCorners);
  const Pixels pixels = Read(*context);
  Keep(pixels, "nine_grid_stretched");
  struct Probe {
    int x, y, row, column;
  } probes[] = {{0, 0, 0, 0},   {2, 2, 0, 0},  {3, 0, 0, 1},  {26, 2, 0, 1}, {27, 0, 0, 2},  {29, 2, 0, 2},
                {0, 3, 1, 0},   {2, 20, 1, 0}, {3, 3, 1, 1},  {15, 12, 1, 1}, {26, 20, 1, 1}, {29, 20, 1, 2},
                {0, 21, 2, 0},  {3, 23, 2, 1}, {26, 21, 2, 1}, {29, 23, 2, 2}};
  for (const Probe& probe : probes) {
    EXPECT_EQ(pixels.At(probe.x, probe.y), kBands[probe.row][probe.column]) << probe.x << "," << probe.y;
  }
}

TEST_F(NineGridTest, GdiDrawGivesTheSamePieces) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(30, 24);
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(GdipCreateHBITMAPFromBitmap(Banded(), &bitmap, 0xFF000000), Gdiplus::Ok);
  const RECT dest = {0, 0, 30, 24};
  // The bands are fully opaque, so blending and copying must agree. Clear() between the passes
  // keeps the second from passing on pixels the first one left.
  for (bool hasAlpha : {false, true}) {
    context->Clear();
    context->DrawImage(dest, bitmap, hasAlpha, dest, kWhole, kCorners);
    const Pixels pixels = Read(*context);
    EXPECT_EQ(pixels.At(1, 1), kBands[0][0]);
    EXPECT_EQ(pixels.At(15, 1), kBands[0][1]);
    EXPECT_EQ(pixels.At(15, 12), kBands[1][1]);
    EXPECT_EQ(pixels.At(28, 22), kBands[2][2]);
  }
  // GdipCreateHBITMAPFromBitmap hands its caller a new GDI bitmap, which images_ knows nothing of.
  DeleteObject(bitmap);
}

TEST_F(NineGridTest, TiledMiddleCutsTheLastTileInsteadOfScalingIt) {
  // A 4-pixel middle of four columns of their own colour between 1-pixel borders.
  const uint32_t columns[4] = {0xFF110000, 0xFF220000, 0xFF330000, 0xFF440000};
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 3; ++y) {
    pixels.push_back(0xFF000001);
    for (uint32_t column : columns) pixels.push_back(column);
    pixels.push_back(0xFF000002);
  }
  Gdiplus::GpBitmap* image = Image(6, 3, pixels);
  std::unique_ptr<ui::IRenderContext> context = NewContext(12, 6);
  const RECT dest = {0, 0, 12, 6};  // middle 10 wide: tiles of 4, 4 and a cut 2
  // The borders of 1, 0, 1, 0 leave source columns 1..4 as the middle and no top or bottom piece,
  // so the middle spans all 3 source rows. The two flags tile it across and stretch it down to 6
  // rows.
  context->DrawImageGdiPlus(dest, image, dest, RECT{0, 0, 6, 3}, RECT{1, 0, 1, 0}, 255, true, false);
  const Pixels drawn = Read(*context);
  Keep(drawn, "nine_grid_tiled");
  // Tiles start at x = 1, 5 and 9. The third has only x = 9 and 10 left and shows its first two
  // columns there; a scaled tile would squeeze all four colours into those two pixels.
  const uint32_t expected[12] = {0xFF000001, columns[0], columns[1], columns[2], columns[3], columns[0],
                                 columns[1], columns[2], columns[3], columns[0], columns[1], 0xFF000002};
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(drawn.At(x, 0), expected[x]) << x;
    EXPECT_EQ(drawn.At(x, 5), expected[x]) << x;  // stretched vertically to the middle's height
  }
}

TEST_F(NineGridTest, TiledBothWaysLaysUnscaledTilesRowByRow) {
  std::vector<uint32_t> pixels = {0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404};  // 2 x 2
  Gdiplus::GpBitmap* image = Image(2, 2, pixels);
  std::unique_ptr<ui::IRenderContext> context = NewContext(5, 3);
  const RECT dest = {0, 0, 5, 3};
  context->DrawImageGdiPlus(dest, image, dest, RECT{0, 0, 2, 2}, RECT{0, 0, 0, 0}, 255, true, true);
  const Pixels drawn = Read(*context);
  for (int y = 0; y < 3; ++y) {
    // Without borders the whole image is the tile, so target (x, y) shows source (x % 2, y % 2):
    // (4, 2) gives pixels[0]. Column 4 and row 2 hold cut tiles, and four different colours expose
    // swapped axes.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(drawn.At(x, y), pixels[(y % 2) * 2 + x % 2]) << x << "," << y;
  }
}

// Borders of 3 and 3 use up the 6 source columns, while the 20-pixel target still has a gap at x =
// 3..16. A tile 0 wide could never step across that gap, so the middle has to be left out, both by
// the GDI+ draw and by the GDI one.
TEST_F(NineGridTest, MiddleWithoutExtentOnATiledAxisDrawsNoMiddle) {
  // Corners take the whole width: the middle's source is 0 wide.
  Gdiplus::GpBitmap* image = Image(6, 3, std::vector<uint32_t>(18, 0xFF00FF00));
  std::unique_ptr<ui::IRenderContext> context = NewContext(20, 3);
  const RECT dest = {0, 0, 20, 3};
  for (bool gdi : {false, true}) {
    // The GDI+ pass comes first; its border pixels would otherwise satisfy the checks of the GDI
    // pass.
    context->Clear();
    if (gdi) {
      HBITMAP bitmap = nullptr;
      ASSERT_EQ(GdipCreateHBITMAPFromBitmap(image, &bitmap, 0), Gdiplus::Ok);
      context->DrawImage(dest, bitmap, true, dest, RECT{0, 0, 6, 3}, RECT{3, 0, 3, 0}, 255, true, true);
      DeleteObject(bitmap);
    } else {
      context->DrawImageGdiPlus(dest, image, dest, RECT{0, 0, 6, 3}, RECT{3, 0, 3, 0}, 255, true, false);
    }
    const Pixels drawn = Read(*context);
    EXPECT_EQ(drawn.At(1, 1), 0xFF00FF00u);   // left border
    EXPECT_EQ(drawn.At(18, 1), 0xFF00FF00u);  // right border
    EXPECT_EQ(drawn.At(10, 1), 0u);           // no middle
  }
}

TEST_F(NineGridTest, NothingIsDrawnOutsideThePaintRectangleOrWithoutAnImage) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(30, 30);
  const RECT dest = {0, 0, 9, 9};
  // The first argument is the area being painted and the third is where the image goes. Here they
  // do not meet, so a valid image still leaves the surface zeroed.
  context->DrawImageGdiPlus(RECT{20, 20, 30, 30}, Banded(), dest, kWhole, kCorners);
  context->DrawImageGdiPlus(dest, nullptr, dest, kWhole, kCorners);
  context->DrawImage(dest, nullptr, false, dest, kWhole, kCorners);
  for (uint32_t pixel : Read(*context).argb) EXPECT_EQ(pixel, 0u);
}

// The paint rectangle selects pieces and does not clip them. It covers only x and y 0..1, yet
// pixel (2, 2) is painted because the 3 x 3 corner piece overlaps it.
TEST_F(NineGridTest, PiecesMissingThePaintRectangleAreSkippedWholeAndTheOthersDrawnWhole) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(30, 24);
  const RECT dest = {0, 0, 30, 24};
  context->DrawImageGdiPlus(RECT{0, 0, 2, 2}, Banded(), dest, kWhole, kCorners);
  const Pixels drawn = Read(*context);
  EXPECT_EQ(drawn.At(2, 2), kBands[0][0]);  // the top-left piece, not cut to the paint rectangle
  EXPECT_EQ(drawn.At(15, 12), 0u);          // the middle misses it
}

TEST_F(NineGridTest, DpiScalingGrowsTheDestinationCornersOnly) {
  // The scale is shared by the whole process; RenderTest::TearDown disables it and sets it back to
  // 100 for the next test.
  ui::DpiScale::Instance().SetEnabled(true);
  ui::DpiScale::Instance().SetPercent(200);
  std::unique_ptr<ui::IRenderContext> context = NewContext(30, 30);
  const RECT dest = {0, 0, 30, 30};
  // At 200 percent the 3-pixel corners cover 6 target pixels, so the middle runs from 6 to 23. The
  // source corners must stay 3: cut at 6, the top-left piece would reach into the middle band and
  // show its colour at (5, 5).
  context->DrawImageGdiPlus(dest, Banded(), dest, kWhole, kCorners);
  const Pixels drawn = Read(*context);
  EXPECT_EQ(drawn.At(5, 5), kBands[0][0]);
  EXPECT_EQ(drawn.At(6, 6), kBands[1][1]);
  EXPECT_EQ(drawn.At(23, 23), kBands[1][1]);
  EXPECT_EQ(drawn.At(24, 24), kBands[2][2]);
}

TEST_F(NineGridTest, FadeScalesTheImagesOpacity) {
  Gdiplus::GpBitmap* image = Image(2, 2, std::vector<uint32_t>(4, 0xFFFF0000));
  std::unique_ptr<ui::IRenderContext> context = NewContext(4, 4);
  const RECT dest = {0, 0, 4, 4};
  // The surface is premultiplied, so an opacity of 128 lowers red along with alpha. The tolerance
  // of 1 leaves room for rounding.
  context->DrawImageGdiPlus(dest, image, dest, RECT{0, 0, 2, 2}, RECT{0, 0, 0, 0}, 128);
  const uint32_t pixel = Read(*context).At(1, 1);
  EXPECT_NEAR(A(pixel), 128, 1);
  EXPECT_NEAR(R(pixel), 128, 1);

  HBITMAP bitmap = nullptr;
  ASSERT_EQ(GdipCreateHBITMAPFromBitmap(image, &bitmap, 0), Gdiplus::Ok);
  context->Clear();
  // Saying the image has no alpha must not turn the fade off: the opaque source at 64 of 255 ends
  // at alpha 64.
  context->DrawImage(dest, bitmap, false, dest, RECT{0, 0, 2, 2}, RECT{0, 0, 0, 0}, 64);
  EXPECT_NEAR(A(Read(*context).At(1, 1)), 64, 1);
  DeleteObject(bitmap);
}

TEST_F(NineGridTest, GdiDrawCopiesScaledOpaqueImagesOnlyOnAnOpaqueSurface) {
  // A half-transparent image said to have no alpha: a plain copy keeps its bytes as they are,
  // a blend composites them.
  Gdiplus::GpBitmap* image = Image(2, 2, std::vector<uint32_t>(4, 0x80FF0000));
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(GdipCreateHBITMAPFromBitmap(image, &bitmap, 0), Gdiplus::Ok);
  std::unique_ptr<ui::IRenderContext> context = NewContext(4, 4);
  const RECT dest = {0, 0, 4, 4};
  const RECT source = {0, 0, 2, 2};
  const RECT none = {0, 0, 0, 0};
  context->DrawColor(dest, 0xFF0000FF);
  // A new context is not render-transparent, so the copy replaces all four bytes and the opaque
  // blue's alpha of 255 drops to 0x80.
  context->DrawImage(dest, bitmap, false, dest, source, none);  // scaled: StretchBlt
  EXPECT_EQ(A(Read(*context).At(1, 1)), 0x80);

  // The copy above left alpha 0x80, so the blend needs a fresh opaque ground. Source alpha 128
  // plus the 127 that remains of the ground's 255 gives 255 again.
  context->DrawColor(dest, 0xFF0000FF);
  context->SetRenderTransparent(true);
  context->DrawImage(dest, bitmap, false, dest, source, none);  // blended
  EXPECT_EQ(A(Read(*context).At(1, 1)), 255);
  DeleteObject(bitmap);
}

}  // namespace
}  // namespace rendertest
