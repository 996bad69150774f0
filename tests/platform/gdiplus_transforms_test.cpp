// GDI+ turns and transforms: images turned by quarters and mirrored, a world transform on a
// graphics, arcs either way round, and pens that stroke with a blended gradient.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <vector>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

class TransformTest : public testing::Test {
 protected:
  void SetUp() override {
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
  }
  void TearDown() override {
    for (GpBitmap* bitmap : bitmaps_) GdipDisposeImage(bitmap);
    GdiplusShutdown(token_);
  }

  // A bitmap whose pixel (x, y) is 0xFF0000xy (x and y as hexadecimal digits).
  GpBitmap* Numbered(int width, int height) {
    GpBitmap* bitmap = Blank(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) GdipBitmapSetPixel(bitmap, x, y, 0xFF000000 | (x << 4) | y);
    }
    return bitmap;
  }
  GpBitmap* Blank(int width, int height) {
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    bitmaps_.push_back(bitmap);
    return bitmap;
  }
  static ARGB Pixel(GpBitmap* bitmap, int x, int y) {
    ARGB color = 0;
    GdipBitmapGetPixel(bitmap, x, y, &color);
    return color;
  }
  static ARGB At(int x, int y) { return 0xFF000000 | (x << 4) | y; }

  ULONG_PTR token_ = 0;
  std::vector<GpBitmap*> bitmaps_;
};

// A 3 x 2 image: a quarter turn clockwise makes it 2 x 3 with the old top-left at the top
// right; a mirror follows the turn.
TEST_F(TransformTest, ImagesTurnByQuartersThenMirror) {
  struct Case {
    RotateFlipType type;
    int width, height;
    ARGB (*source)(int x, int y);  // where the new pixel (x, y) comes from
  } cases[] = {
      {RotateNoneFlipNone, 3, 2, [](int x, int y) { return At(x, y); }},
      {Rotate90FlipNone, 2, 3, [](int x, int y) { return At(y, 1 - x); }},
      {Rotate180FlipNone, 3, 2, [](int x, int y) { return At(2 - x, 1 - y); }},
      {Rotate270FlipNone, 2, 3, [](int x, int y) { return At(2 - y, x); }},
      {RotateNoneFlipX, 3, 2, [](int x, int y) { return At(2 - x, y); }},
      {Rotate90FlipX, 2, 3, [](int x, int y) { return At(y, x); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    GpBitmap* bitmap = Numbered(3, 2);
    ASSERT_EQ(GdipImageRotateFlip(bitmap, c.type), Ok);
    UINT width = 0, height = 0;
    GdipGetImageWidth(bitmap, &width);
    GdipGetImageHeight(bitmap, &height);
    ASSERT_EQ(static_cast<int>(width), c.width);
    ASSERT_EQ(static_cast<int>(height), c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) EXPECT_EQ(Pixel(bitmap, x, y), c.source(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(GdipImageRotateFlip(Numbered(1, 1), static_cast<RotateFlipType>(8)), InvalidParameter);
}

// Turned half way round the centre of a 10 x 10 surface, a pixel drawn at the top left lands
// at the bottom right; reset, it lands where it is drawn.
TEST_F(TransformTest, TheWorldTransformMovesWhatIsDrawn) {
  GpBitmap* target = Blank(10, 10);
  GpBitmap* dot = Blank(1, 1);
  GdipBitmapSetPixel(dot, 0, 0, 0xFFFF0000);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(target, &graphics), Ok);
  GpMatrix* matrix = nullptr;
  GdipCreateMatrix(&matrix);
  GdipTranslateMatrix(matrix, -5, -5, MatrixOrderAppend);
  GdipRotateMatrix(matrix, 180, MatrixOrderAppend);
  GdipTranslateMatrix(matrix, 5, 5, MatrixOrderAppend);
  ASSERT_EQ(GdipSetWorldTransform(graphics, matrix), Ok);
  GdipDrawImageRectI(graphics, dot, 0, 0, 1, 1);
  ASSERT_EQ(GdipResetWorldTransform(graphics), Ok);
  GdipDrawImageRectI(graphics, dot, 2, 3, 1, 1);
  GdipDeleteMatrix(matrix);
  GdipDeleteGraphics(graphics);
  EXPECT_EQ(Pixel(target, 9, 9), 0xFFFF0000u);
  EXPECT_EQ(Pixel(target, 2, 3), 0xFFFF0000u);
  EXPECT_EQ(Pixel(target, 0, 0) >> 24, 0u);
}

// A quarter arc from the top: clockwise it passes the upper right, the other way the upper
// left. A pen made from a gradient brush strokes in the brush's colours.
TEST_F(TransformTest, ArcsRunEitherWayAndPensStrokeWithTheirBrush) {
  for (REAL sweep : {90.0f, -90.0f}) {
    SCOPED_TRACE(sweep);
    GpBitmap* target = Blank(40, 40);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(target, &graphics), Ok);
    const RectF square(0, 0, 40, 40);
    GpLineGradient* gradient = nullptr;
    ASSERT_EQ(GdipCreateLineBrushFromRect(&square, 0xFFFF0000, 0xFF0000FF, LinearGradientModeHorizontal, WrapModeTile,
                                          &gradient),
              Ok);
    const REAL factors[] = {0, 1, 1};
    const REAL positions[] = {0, 0.5f, 1};
    ASSERT_EQ(GdipSetLineBlend(gradient, factors, positions, 3), Ok);
    const REAL badPositions[] = {0.1f, 0.5f, 1};
    EXPECT_EQ(GdipSetLineBlend(gradient, factors, badPositions, 3), InvalidParameter);
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen2(gradient, 4, UnitWorld, &pen), Ok);
    GdipDeleteBrush(gradient);  // the pen keeps its own copy
    ASSERT_EQ(GdipDrawArc(graphics, pen, 4, 4, 32, 32, 270, sweep), Ok);
    GdipDeletePen(pen);
    GdipDeleteGraphics(graphics);
    const ARGB upperRight = Pixel(target, 31, 9), upperLeft = Pixel(target, 8, 9);
    if (sweep > 0) {
      EXPECT_EQ(upperRight, 0xFF0000FFu) << "blue from half way";
      EXPECT_EQ(upperLeft >> 24, 0u);
    } else {
      EXPECT_EQ(upperLeft >> 24, 0xFFu);
      EXPECT_GT((upperLeft >> 16) & 0xFF, 0x40u) << "towards red on the left";
      EXPECT_EQ(upperRight >> 24, 0u);
    }
  }
}

}  // namespace
