// GDI of the stand-in: DCs and the objects selected into them, DIB sections in both row
// orders, blits, regions and clips in logical coordinates, fonts, and the GDI+ rules on top.
#include <gtest/gtest.h>
#include <windows.h>
#include <gdiplus.h>
#include <objidl.h>

#include <cstring>
#include <vector>

#include "platform/gdi/gdi_objects.h"
#include "platform/testing/pixels.h"

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Makes a 32-bit DIB section, or returns null when CreateDIBSection refuses the size. A negative
// biHeight puts the top row first in memory. At four bytes a pixel the rows need no padding, so
// callers index pixels as y * width + x.
HBITMAP Dib(int width, int height, bool topDown, void** bits = nullptr) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = topDown ? -height : height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* ignored = nullptr;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits ? bits : &ignored, nullptr, 0);
}

// A memory DC with a DIB selected; both released at the end of the scope.
struct Surface {
  Surface(int width, int height, bool topDown = true) : bitmap(Dib(width, height, topDown, &bits)) {
    // A null DC asks for one compatible with the screen; its previous bitmap is kept so that the
    // destructor can put it back.
    dc = CreateCompatibleDC(nullptr);
    previous = SelectObject(dc, bitmap);
  }
  ~Surface() {
    // The bitmap has to leave the DC first, because DeleteObject refuses a bitmap that is still
    // selected.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Pixels come in memory order: index 0 is the top left pixel of a top-down surface but the
  // bottom left one of a bottom-up surface.
  uint32_t* Pixels() const { return static_cast<uint32_t*>(bits); }

  // Must stay declared before `bitmap`. Members are initialised in this order, and Dib() writes
  // the pixel address here while `bitmap` is being initialised; the other way round, the nullptr
  // initialiser would wipe that address.
  void* bits = nullptr;
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ previous;
};

// Runs each test between GDI+ start-up and shutdown. GDI+ objects have to be deleted in the test
// body, since TearDown ends the session.
class GdiplusTest : public testing::Test {
 protected:
  void SetUp() override {
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
  }
  void TearDown() override { GdiplusShutdown(token_); }

  // Fills a rectangle of the DC with GDI+ in the DC's logical coordinates.
  static void Fill(HDC dc, ARGB color, REAL x, REAL y, REAL width, REAL height) {
    GpGraphics* graphics = nullptr;
    // A failing ASSERT leaves just this helper, not the calling test, which goes on to its own
    // pixel checks.
    ASSERT_EQ(GdipCreateFromHDC(dc, &graphics), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(color, &brush);
    EXPECT_EQ(GdipFillRectangle(graphics, brush, x, y, width, height), Ok);
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(graphics);
  }

 private:
  ULONG_PTR token_ = 0;
};

TEST(GdiTest, MemoryDcStartsWithAStockBitmapThatSelectionHandsBack) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = Dib(2, 2, true);
  // SelectObject returns the object it replaces, here the 1x1 monochrome bitmap that a new memory
  // DC starts with.
  HGDIOBJ stock = SelectObject(dc, bitmap);
  ASSERT_NE(stock, nullptr);
  BITMAP description = {};
  ASSERT_GT(GetObjectW(stock, sizeof description, &description), 0);
  EXPECT_EQ(description.bmWidth, 1);
  EXPECT_EQ(description.bmBitsPixel, 1);
  // Selected bitmaps belong to their DC: no second DC, no deletion.
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));
  // Putting the stock bitmap back ends the DC's hold on `bitmap`, so the deletion refused a moment
  // ago now succeeds.
  EXPECT_EQ(SelectObject(dc, stock), bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap));  // a stale handle is refused, not followed
  DeleteDC(other);
  DeleteDC(dc);
}

TEST(GdiTest, DibSectionsAreZeroFilledAndDescribeTheirMemory) {
  for (bool topDown : {true, false}) {
    void* bits = nullptr;
    HBITMAP bitmap = Dib(3, 2, topDown, &bits);
    ASSERT_NE(bitmap, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(bits);
    for (int i = 0; i < 3 * 2 * 4; ++i) EXPECT_EQ(bytes[i], 0);
    DIBSECTION description = {};
    // The size passed in decides what is described: room for a whole DIBSECTION brings the info
    // header as well as the BITMAP part.
    ASSERT_EQ(GetObjectW(bitmap, sizeof description, &description), static_cast<int>(sizeof description));
    EXPECT_EQ(description.dsBm.bmBits, bits);
    // Three pixels of four bytes make 12, already a multiple of the four bytes DIB rows are
    // aligned to.
    EXPECT_EQ(description.dsBm.bmWidthBytes, 12);
    // bmHeight is positive in both row orders; the sign that tells them apart survives in the info
    // header's biHeight.
    EXPECT_EQ(description.dsBm.bmHeight, 2);
    EXPECT_EQ(description.dsBmih.biHeight, topDown ? -2 : 2);
    DeleteObject(bitmap);
  }
}

TEST(GdiTest, DibSectionsRefuseWhatTheyCannotHold) {
  EXPECT_EQ(Dib(0, 5, true), nullptr);
  EXPECT_EQ(Dib(5, 0, true), nullptr);
  // 40000 * 40000 * 4 is 6,400,000,000 bytes, more than a 32-bit size can count, so a wrapped
  // product would look like a smaller, possible request.
  EXPECT_EQ(Dib(40000, 40000, true), nullptr);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biPlanes = 1;
  // The other fields are valid, so the refusal and its error code come from the bit depth alone.
  info.bmiHeader.biBitCount = 7;
  void* bits = nullptr;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(GdiplusTest, TheTopRowIsWhereTheRowOrderPutsIt) {
  for (bool topDown : {true, false}) {
    Surface surface(2, 3, topDown);
    Fill(surface.dc, 0xFFFF0000, 0, 0, 2, 1);
    const uint32_t* pixels = surface.Pixels();
    // The surface is two pixels wide and three rows high. Its top row starts at index 0 when
    // stored top-down, and at 2 rows * 2 pixels = 4 when stored bottom-up.
    EXPECT_EQ(pixels[topDown ? 0 : 4], 0xFFFF0000u);
    EXPECT_EQ(pixels[topDown ? 4 : 0], 0u);
    // At() counts from the top in both cases, so the same coordinates find the red row whatever
    // the memory order.
    EXPECT_EQ(platform::testing::ReadDCPixels(surface.dc).At(1, 0), 0xFFFF0000u);
  }
}

TEST_F(GdiplusTest, GraphicsHonourTheWindowOriginAndTheClip) {
  Surface surface(10, 10);
  // Logical (3, 3) now falls on device (0, 0), so device = logical - 3 on both axes.
  SetWindowOrgEx(surface.dc, 3, 3, nullptr);
  HRGN region = CreateRectRgn(0, 0, 4, 10);  // device pixels
  ExtSelectClipRgn(surface.dc, region, RGN_AND);
  // The DC works with its own copy of the clip region, so the handle can go while the clip stays
  // in force.
  DeleteObject(region);
  RECT box;
  EXPECT_EQ(GetClipBox(surface.dc, &box), SIMPLEREGION);
  // GetClipBox answers in logical coordinates: device columns 0 to 4 become 0 + 3 = 3 and 4 + 3 =
  // 7.
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.right, 7);
  // The 100 units of width are cut at logical 7, which leaves device columns 0 to 3 painted and
  // column 4 untouched.
  Fill(surface.dc, 0xFF00FF00, 3, 3, 100, 1);  // device row 0 from column 0
  const uint32_t* pixels = surface.Pixels();
  EXPECT_EQ(pixels[0], 0xFF00FF00u);
  EXPECT_EQ(pixels[3], 0xFF00FF00u);
  EXPECT_EQ(pixels[4], 0u);
}

TEST_F(GdiplusTest, SaveAndRestoreBringBackClipsByLevel) {
  Surface surface(4, 1);
  // SaveDC returns the number of the saved level. This one holds the state without a clip; the
  // second SaveDC below holds the one-pixel clip.
  const int outer = SaveDC(surface.dc);
  HRGN region = CreateRectRgn(0, 0, 1, 1);
  SelectClipRgn(surface.dc, region);
  SaveDC(surface.dc);
  SelectClipRgn(surface.dc, nullptr);
  // A negative argument counts back from the latest save, a positive one names a level.
  EXPECT_TRUE(RestoreDC(surface.dc, -1));  // back to the one-pixel clip
  Fill(surface.dc, 0xFF0000FF, 0, 0, 4, 1);
  EXPECT_EQ(surface.Pixels()[1], 0u);
  EXPECT_TRUE(RestoreDC(surface.dc, outer));  // no clip at all
  // Restoring a level also removes it from the stack, so the same number cannot be used twice.
  EXPECT_FALSE(RestoreDC(surface.dc, outer));
  Fill(surface.dc, 0xFF0000FF, 0, 0, 4, 1);
  EXPECT_EQ(surface.Pixels()[3], 0xFF0000FFu);
  DeleteObject(region);
}

TEST(GdiTest, RoundRegionsCutTheirCornersAndStopShortOfTheFarEdges) {
  HRGN region = CreateRoundRectRgn(0, 0, 21, 21, 10, 10);
  RECT box;
  EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
  // The far edges were given as 21 but the region ends at 20, so column 19 is the last one inside,
  // as the point tests below confirm.
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 20);
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  // Along the top row the corner at x = 0 is rounded away, while x = 10 lies on the straight part.
  EXPECT_TRUE(PtInRegion(region, 10, 0));
  EXPECT_TRUE(PtInRegion(region, 19, 10));
  EXPECT_FALSE(PtInRegion(region, 20, 10));
  HRGN square = CreateRectRgn(0, 0, 5, 5);
  // The destination may also be a source. What remains is the upper left 5x5 piece, still complex
  // because it contains the rounded corner.
  EXPECT_EQ(CombineRgn(region, region, square, RGN_AND), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(region, 10, 0));
  DeleteObject(square);
  DeleteObject(region);
}

TEST(GdiTest, BitBltCopiesAllFourBytesBetweenOrigins) {
  // The target is bottom-up and the source top-down, so the copy also has to cross row orders.
  Surface source(4, 4), target(4, 4, false);
  source.Pixels()[1 * 4 + 1] = 0x80402010;
  SetWindowOrgEx(source.dc, 1, 1, nullptr);
  SetWindowOrgEx(target.dc, -2, -2, nullptr);
  // Device positions are logical minus origin: the source reads 2 - 1 = 1, the target writes 0 -
  // (-2) = 2.
  ASSERT_TRUE(BitBlt(target.dc, 0, 0, 1, 1, source.dc, 2, 2, SRCCOPY));  // device (1, 1) to (2, 2)
  // The top byte 0x80 arrives unchanged: SRCCOPY neither blends with it nor clears it.
  EXPECT_EQ(platform::testing::ReadDCPixels(target.dc).At(2, 2), 0x80402010u);
  EXPECT_FALSE(BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 0x00EE0086));  // only copies are known
}

TEST(GdiTest, StretchBltScalesWithTheStretchMode) {
  Surface source(2, 1), target(4, 1);
  source.Pixels()[0] = 0xFFFF0000;
  source.Pixels()[1] = 0xFF0000FF;
  // The setter returns the mode it replaces, which shows that BLACKONWHITE is the default of a new
  // DC.
  EXPECT_EQ(SetStretchBltMode(target.dc, COLORONCOLOR), BLACKONWHITE);
  EXPECT_EQ(GetStretchBltMode(target.dc), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 4, 1, source.dc, 0, 0, 2, 1, SRCCOPY));
  // At a factor of two each source pixel is repeated. COLORONCOLOR does not mix neighbours, so no
  // purple may appear where red meets blue.
  const uint32_t expected[4] = {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(target.Pixels()[x], expected[x]) << x;
}

TEST(GdiTest, AlphaBlendIsPremultipliedSourceOverWithConstantAlpha) {
  Surface source(1, 1), target(1, 1);
  // The colour is premultiplied: red 0x80 at alpha 0x80 stands for full red at half opacity.
  source.Pixels()[0] = 0x80800000;  // half-transparent red
  target.Pixels()[0] = 0xFF0000FF;
  // The constant alpha of 128 applies on top of the pixel's own alpha, so source alpha and red
  // both drop from 128 to about 64.
  const BLENDFUNCTION half = {AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 1, 1, half));
  const uint32_t pixel = target.Pixels()[0];
  // The target stays opaque: 64 + 255 * (1 - 64 / 255) = 255.
  EXPECT_EQ(pixel >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xff), 64, 1);  // 128 * 128 / 255
  EXPECT_NEAR(static_cast<int>(pixel & 0xff), 191, 1);         // 255 * (1 - 64 / 255)
  // The first field is the blend operation, and 1 is not AC_SRC_OVER, which is 0.
  const BLENDFUNCTION bad = {1, 0, 255, AC_SRC_ALPHA};
  EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 1, 1, bad));
  // The 2x2 source rectangle reaches outside the 1x1 source bitmap; the call fails instead of
  // clipping it.
  EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 2, 2, half));
}

TEST(GdiTest, ScreenAndStockObjects) {
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  LOGFONTW font = {};
  EXPECT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font), static_cast<int>(sizeof font));
  // A negative lfHeight gives the character height, a positive one would be the cell height.
  EXPECT_LT(font.lfHeight, 0);
  EXPECT_NE(font.lfFaceName[0], L'\0');
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(GdiplusTest, GdiSubstitutesAMissingFaceWhereGdiplusRefusesIt) {
  LOGFONTW logfont = {};
  logfont.lfHeight = -12;
  wcscpy(logfont.lfFaceName, L"No Such Face At All");
  HFONT font = CreateFontIndirectW(&logfont);
  EXPECT_NE(font, nullptr);
  DeleteObject(font);
  GpFont* gdiplusFont = nullptr;
  // GDI maps an unknown face to some installed font, while GDI+ reports an error and leaves the
  // output pointer null.
  EXPECT_NE(GdipCreateFontFromLogfontW(nullptr, &logfont, &gdiplusFont), Ok);
  EXPECT_EQ(gdiplusFont, nullptr);
  GpFontFamily* family = nullptr;
  EXPECT_EQ(GdipCreateFontFamilyFromName(L"No Such Face At All", nullptr, &family), FontFamilyNotFound);

  // From here the test needs DejaVu Sans to be installed on the machine.
  wcscpy(logfont.lfFaceName, L"DejaVu Sans");
  logfont.lfWeight = FW_BOLD;
  ASSERT_EQ(GdipCreateFontFromLogfontW(nullptr, &logfont, &gdiplusFont), Ok);
  LOGFONTW back = {};
  ASSERT_EQ(GdipGetLogFontW(gdiplusFont, nullptr, &back), Ok);
  EXPECT_EQ(back.lfHeight, -12);
  EXPECT_EQ(back.lfWeight, FW_BOLD);
  REAL size = 0;
  GdipGetFontSize(gdiplusFont, &size);
  // The em size is the magnitude of lfHeight: -12 gives 12.
  EXPECT_EQ(size, 12.0f);
  GdipDeleteFont(gdiplusFont);
}

TEST_F(GdiplusTest, MeasuringWithAZeroLayoutPlacesNoLimit) {
  Surface surface(1, 1);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(surface.dc, &graphics), Ok);
  GpFontFamily* family = nullptr;
  ASSERT_EQ(GdipCreateFontFamilyFromName(L"DejaVu Sans", nullptr, &family), Ok);
  GpFont* font = nullptr;
  ASSERT_EQ(GdipCreateFont(family, 12, FontStyleRegular, UnitPixel, &font), Ok);
  GpStringFormat* format = nullptr;
  GdipStringFormatGetGenericTypographic(&format);
  const wchar_t text[] = L"one two three four five six";
  RectF unlimited, limited;
  INT lines = 0;
  // Both rectangles have height 0, so lines are not cut off vertically; the two differ in width,
  // where 0 means no wrapping and 50 means wrap at 50 pixels.
  const RectF none(0, 0, 0, 0), narrow(0, 0, 50, 0);
  ASSERT_EQ(GdipMeasureString(graphics, text, -1, font, &none, format, &unlimited, nullptr, &lines), Ok);
  EXPECT_EQ(lines, 1);
  ASSERT_EQ(GdipMeasureString(graphics, text, -1, font, &narrow, format, &limited, nullptr, &lines), Ok);
  // The text is over 100 pixels wide on one line, so it cannot fit into two lines of 50.
  EXPECT_GT(lines, 2);
  EXPECT_LE(limited.Width, 50);
  EXPECT_GT(unlimited.Width, 100);
  // Zero lifts the limit, but a negative width is an argument error.
  const RectF negative(0, 0, -5, 0);
  EXPECT_EQ(GdipMeasureString(graphics, text, -1, font, &negative, format, &limited, nullptr, nullptr),
            InvalidParameter);
  GdipDeleteFont(font);
  GdipDeleteFontFamily(family);
  GdipDeleteGraphics(graphics);
}

TEST_F(GdiplusTest, PathStringsKeepTheirGlyphsWhereverThePathPlacesThem) {
  GpFontFamily* family = nullptr;
  ASSERT_EQ(GdipCreateFontFamilyFromName(L"DejaVu Sans", nullptr, &family), Ok);
  // The same glyph is placed left of the origin, near it and far to the right. Its bounds must
  // move along with x and keep their width, so a glyph clipped to some fixed area would show up
  // here.
  for (const REAL x : {-300.0f, 10.0f, 280.0f, 5000.0f}) {
    GpPath* path = nullptr;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
    const RectF at(x, 40, 0, 0);
    ASSERT_EQ(GdipAddPathString(path, L"c", 1, family, FontStyleBold, 24, &at, nullptr), Ok);
    GpRect bounds;
    ASSERT_EQ(GdipGetPathWorldBoundsI(path, &bounds, nullptr, nullptr), Ok);
    EXPECT_GE(bounds.X, x) << x;
    EXPECT_LE(bounds.X, x + 10) << x;
    EXPECT_GT(bounds.Width, 8) << x;
    // The layout starts at y = 40, the top of the line; a lowercase c is lower than the tallest
    // letters, so its outline begins further down.
    EXPECT_GT(bounds.Y, 40) << x;
    GdipDeletePath(path);
  }
  GdipDeleteFontFamily(family);
}

TEST_F(GdiplusTest, DegenerateGeometryDrawsNothingAndSaysWhy) {
  Surface surface(4, 4);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(surface.dc, &graphics), Ok);
  GpSolidFill* brush = nullptr;
  GdipCreateSolidFill(0xFFFFFFFF, &brush);
  EXPECT_EQ(GdipFillRectangle(graphics, brush, 0, 0, -4, 4), InvalidParameter);
  // An empty rectangle is a valid request that paints nothing, unlike the negative width before
  // it.
  EXPECT_EQ(GdipFillRectangle(graphics, brush, 0, 0, 0, 4), Ok);
  EXPECT_EQ(GdipFillEllipseI(graphics, brush, 0, 0, 4, -1), InvalidParameter);
  GpBitmap* image = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromScan0(0, 4, 0, PixelFormat32bppARGB, nullptr, &image), InvalidParameter);
  ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &image), Ok);
  // The negative size is in the source rectangle here and in the destination rectangle in the next
  // call.
  EXPECT_EQ(GdipDrawImageRectRect(graphics, image, 0, 0, 4, 4, 0, 0, -2, 2, UnitPixel, nullptr, nullptr, nullptr),
            InvalidParameter);
  EXPECT_EQ(GdipDrawImageRectRect(graphics, image, 0, 0, -4, 4, 0, 0, 2, 2, UnitPixel, nullptr, nullptr, nullptr),
            InvalidParameter);
  // All 16 pixels of the 4x4 surface are still zero, which covers the refused calls as well as the
  // empty rectangle that returned Ok.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(surface.Pixels()[i], 0u);
  // An object of another kind is refused, not used.
  EXPECT_EQ(GdipDeletePen(reinterpret_cast<GpPen*>(brush)), InvalidParameter);
  GdipDisposeImage(image);
  // The refused GdipDeletePen left the brush alive, so it still has to be deleted as what it is.
  GdipDeleteBrush(brush);
  GdipDeleteGraphics(graphics);
}

// A plain TEST without the fixture, because GDI+ must not be running. It relies on the fixtures
// shutting down what they started.
TEST(GdiplusStartTest, NothingIsMadeBeforeStartUp) {
  GpSolidFill* brush = nullptr;
  EXPECT_EQ(GdipCreateSolidFill(0, &brush), GdiplusNotInitialized);
  GdiplusStartupInput input;
  input.GdiplusVersion = 9;
  ULONG_PTR token = 0;
  // A start-up that fails opens no session, so there is no shutdown to pair with it.
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
}

TEST(GlobalMemoryTest, BlocksLockAndStreamsReadSeekAndGrowThem) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 4u);
  auto* memory = static_cast<char*>(GlobalLock(block));
  std::memcpy(memory, "abcd", 4);
  // FALSE here is success: the lock count has dropped to zero.
  EXPECT_FALSE(GlobalUnlock(block));

  IStream* stream = nullptr;
  // FALSE leaves the block with the caller, who frees it after the stream is gone.
  ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
  char buffer[8] = {};
  ULONG read = 0;
  // Eight bytes were asked for and four exist, so the read is short: S_FALSE with the real count.
  EXPECT_EQ(stream->Read(buffer, 8, &read), S_FALSE);
  EXPECT_EQ(read, 4u);
  LARGE_INTEGER move;
  // Two back from the end of four bytes is position 2.
  move.QuadPart = -2;
  ULARGE_INTEGER position;
  ASSERT_EQ(stream->Seek(move, STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 2u);
  EXPECT_EQ(stream->Write("XYZ", 3, nullptr), S_OK);
  // Three bytes written at position 2 end at 5, so the stream had to grow the block from 4 bytes.
  EXPECT_EQ(GlobalSize(block), 5u);
  // The block is locked again because growing it may have moved its memory; the earlier `memory`
  // pointer must not be reused.
  EXPECT_EQ(std::memcmp(GlobalLock(block), "abXYZ", 5), 0);
  GlobalUnlock(block);
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_EQ(GlobalSize(block), 5u);  // not freed: the stream did not own it
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalFree(block), block);  // already gone

  // A moveable block of zero bytes gets a handle but has no memory to lock.
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  EXPECT_EQ(GlobalLock(empty), nullptr);
  GlobalFree(empty);
}

}  // namespace

namespace {

// What the window manager will give a window: a DC whose drawing lands in pixels it owns.
TEST_F(GdiplusTest, DcOverForeignPixelsDrawsIntoThem) {
  // The vector owns the pixels and has to outlive the DC drawing into them.
  std::vector<uint32_t> presented(4 * 3, 0);
  HDC dc = platform::gdi::CreateDCOverPixels(presented.data(), 4, 3);
  ASSERT_NE(dc, nullptr);
  // Paints row 1, columns 1 and 2, which are indexes 5 and 6 of the four-pixel rows.
  Fill(dc, 0xFF00FF00, 1, 1, 2, 1);
  EXPECT_EQ(presented[1 * 4 + 1], 0xFF00FF00u);
  EXPECT_EQ(presented[0], 0u);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(presented[1 * 4 + 2], 0xFF00FF00u);  // the pixels stay the owner's
}

}  // namespace
