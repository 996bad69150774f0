/*
 * Checks what windows draw by reading back the surface that each top-level window presents into,
 * through Presented or ReadPresentedWindow. A test makes windows, pumps messages so that WM_PAINT
 * arrives, then compares single pixels, chosen just inside and just outside an edge.
 * PaintingWindows supplies the painting: its handler fills a SolidDC with the current colour and
 * copies it to the window on one of two paths. The layered window and released DC tests copy from
 * a SolidDC of their own instead. A change of colour shows only after something is invalidated or
 * created and the messages are pumped again.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/presented_windows.h"
#include "platform/testing/user_input.h"
#include "tests/platform/window_helpers.h"
#include "tests/support/test_dirs.h"

namespace {

using platform::testing::PresentedWindow;
using platform::testing::PumpMessages;
using platform::testing::ReadPresentedWindow;
using platformtest::LoggingWindowClass;

// Pixels are 0xAARRGGBB, the value a 32-bit DIB pixel has when read as one integer.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kHalfGreen = 0x80008000;  // premultiplied: half-transparent green

// A memory DC with a top-down 32-bit DIB of one colour selected, as a render context has.
class SolidDC {
 public:
  SolidDC(int width, int height, uint32_t argb) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // The negative height is what puts row 0 at the top; a positive one would store the rows from
    // the bottom up.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Rows of 32-bit pixels need no padding, so the pixel count is simply width times height: 100
    // by 80 fills 8000 values. The cast makes the multiplication run in size_t.
    std::fill_n(static_cast<uint32_t*>(bits), static_cast<size_t>(width) * height, argb);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~SolidDC() {
    // The bitmap has to leave the DC first, because GDI does not delete a bitmap that is still
    // selected.
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// A window without a surface fails the test here, but the caller goes on with an empty result
// instead of reading a missing value. Tests that expect no surface call ReadPresentedWindow
// themselves.
PresentedWindow Presented(HWND window) {
  std::optional<PresentedWindow> presented = ReadPresentedWindow(window);
  EXPECT_TRUE(presented);
  return presented.value_or(PresentedWindow{});
}

// Paints in one colour on WM_PAINT, either like a UI framework window (the update rectangle
// from its off-screen surface to the DC it took when it was made) or through BeginPaint's DC,
// the whole client area, leaving the clipping to the DC.
class PaintingWindows {
 public:
  PaintingWindows() {
    // The handler keeps `this`, so windows of this class have to be destroyed before the object
    // goes, as the tests do.
    windows_.SetHandler([this](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // The DC is taken once and kept for the window's whole life, so it must keep working when
      // the window is resized or shown later.
      if (message == WM_CREATE) windowDCs_[window] = GetDC(window);
      if (message == WM_DESTROY) ReleaseDC(window, windowDCs_[window]);
      // Creation and destruction are only observed above; DefWindowProcW still answers them.
      if (message != WM_PAINT) return std::nullopt;
      PAINTSTRUCT paint;
      HDC paintDC = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      // The source is as large as the client area, so one pair of coordinates serves for both
      // source and target.
      SolidDC source(client.right, client.bottom, colour);
      if (throughPaintDC) {
        BitBlt(paintDC, 0, 0, client.right, client.bottom, source.dc(), 0, 0, SRCCOPY);
      } else {
        // The kept DC is not clipped to the update region, so the copy itself is limited to the
        // update rectangle.
        const RECT& r = paint.rcPaint;
        BitBlt(windowDCs_[window], r.left, r.top, r.right - r.left, r.bottom - r.top, source.dc(),
               r.left, r.top, SRCCOPY);
      }
      // Both paths need the BeginPaint and EndPaint pair: BeginPaint validates the region, which
      // stops WM_PAINT from coming again, and the tests count one present for each EndPaint.
      EndPaint(window, &paint);
      return 0;
    });
  }

  LoggingWindowClass& windows() { return windows_; }
  // Read at each WM_PAINT, so a new value leaves pixels already presented as they are.
  uint32_t colour = kRed;
  bool throughPaintDC = false;

 private:
  LoggingWindowClass windows_;
  std::map<HWND, HDC> windowDCs_;
};

TEST(Surfaces, EveryTopLevelWindowHasOneOfItsSizeThatFollowsItsResizes) {
  LoggingWindowClass windows;
  // The rectangle gives a size of 210 - 10 = 200 by 120 - 20 = 100, so (199, 99) is the last
  // pixel.
  HWND window = windows.CreateAt({10, 20, 210, 120}, WS_POPUP);
  PresentedWindow presented = Presented(window);
  EXPECT_EQ(presented.pixels.width, 200);
  EXPECT_EQ(presented.pixels.height, 100);
  EXPECT_EQ(presented.pixels.At(199, 99), 0u) << "nothing presented yet";
  EXPECT_FALSE(presented.visible);
  MoveWindow(window, 10, 20, 300, 150, TRUE);
  presented = Presented(window);
  EXPECT_EQ(presented.pixels.width, 300);
  // The left edge stays at 10, and 10 + 300 = 310.
  EXPECT_EQ(presented.rect.right, 310);
  HWND child = windows.CreateAt({0, 0, 10, 10}, WS_CHILD, 0, window);
  EXPECT_FALSE(ReadPresentedWindow(child)) << "children draw into their top-level window's";
  DestroyWindow(window);
  EXPECT_FALSE(ReadPresentedWindow(window));
}

TEST(Surfaces, ANormalWindowPresentsOnlyItsUpdateRegion) {
  for (bool throughPaintDC : {false, true}) {
    SCOPED_TRACE(throughPaintDC ? "BeginPaint's DC, clipped" : "the update rectangle to GetDC's DC");
    PaintingWindows painting;
    painting.throughPaintDC = throughPaintDC;
    HWND window = painting.windows().CreateAt({0, 0, 100, 80}, WS_POPUP | WS_VISIBLE);
    PumpMessages();
    PresentedWindow first = Presented(window);
    EXPECT_EQ(first.pixels.At(0, 0), kRed);
    EXPECT_EQ(first.pixels.At(99, 79), kRed);
    EXPECT_EQ(first.presents, 1) << "one EndPaint";

    painting.colour = kBlue;
    // Right and bottom are exclusive: the part covers columns 10 to 19 and rows 10 to 29. The red
    // pixels checked below touch it on the right, left and bottom.
    RECT part = {10, 10, 20, 30};
    InvalidateRect(window, &part, FALSE);
    PumpMessages();
    PresentedWindow second = Presented(window);
    EXPECT_EQ(second.pixels.At(10, 10), kBlue);
    EXPECT_EQ(second.pixels.At(19, 29), kBlue);
    EXPECT_EQ(second.pixels.At(20, 10), kRed) << "the rest stays as it was";
    EXPECT_EQ(second.pixels.At(9, 10), kRed);
    EXPECT_EQ(second.pixels.At(10, 30), kRed);
    EXPECT_EQ(second.presents, 2);
    DestroyWindow(window);
  }
}

TEST(Surfaces, AWindowDCTakenWhileTheWindowHadNoSizeDrawsOnceItHasOne) {
  PaintingWindows painting;
  HWND window = painting.windows().CreateAt({0, 0, 0, 0}, WS_POPUP);
  // The kept DC dates from WM_CREATE, when the window was 0 by 0. The default path paints through
  // that DC, so a red last pixel shows that it followed the new size.
  MoveWindow(window, 0, 0, 60, 40, FALSE);
  ShowWindow(window, SW_SHOW);
  PumpMessages();
  EXPECT_EQ(Presented(window).pixels.At(59, 39), kRed);
  DestroyWindow(window);
}

TEST(Surfaces, AWindowDCIsReleasedOnlyWithItsOwnWindow) {
  // A DC kept past its window's end may be released with that window's stale handle while
  // another window's DC has its handle value; that must not end the other's DC.
  LoggingWindowClass windows;
  HWND gone = windows.CreateAt({0, 0, 20, 20}, WS_POPUP);
  HDC stale = GetDC(gone);
  DestroyWindow(gone);
  EXPECT_EQ(ReleaseDC(gone, stale), 0) << "ended with its window";

  HWND window = windows.CreateAt({0, 0, 20, 20}, WS_POPUP);
  HWND other = windows.CreateAt({0, 0, 20, 20}, WS_POPUP);
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  // Neither another window's handle nor a null one may release the DC; both calls return 0 and
  // leave it usable for the copy below.
  EXPECT_EQ(ReleaseDC(other, dc), 0);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
  SolidDC source(20, 20, kBlue);
  EXPECT_TRUE(BitBlt(dc, 0, 0, 20, 20, source.dc(), 0, 0, SRCCOPY)) << "still the window's";
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(Presented(window).pixels.At(19, 19), kBlue);
  DestroyWindow(other);
  DestroyWindow(window);
}

TEST(Surfaces, ChildrenDrawIntoTheirOwnPartOfTheirTopLevelWindow) {
  PaintingWindows painting;
  HWND top = painting.windows().CreateAt({0, 0, 200, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  PumpMessages();
  // Changed after the parent has painted red, so blue marks what the child draws.
  painting.colour = kBlue;
  HWND child = painting.windows().CreateAt({10, 20, 40, 50}, WS_CHILD | WS_VISIBLE, 0, top);
  PumpMessages();
  PresentedWindow presented = Presented(top);
  // The client area starts inside the sizing frame (8) and under the caption (23).
  EXPECT_EQ(presented.pixels.At(8 + 10, 31 + 20), kBlue);
  // The child is 30 by 30, so its last pixel in client coordinates is (39, 49), which is (47, 80)
  // on the surface. The next two checks lie one pixel to its right and left.
  EXPECT_EQ(presented.pixels.At(8 + 39, 31 + 49), kBlue);
  EXPECT_EQ(presented.pixels.At(8 + 40, 31 + 20), kRed);
  EXPECT_EQ(presented.pixels.At(8 + 9, 31 + 20), kRed);
  EXPECT_EQ(presented.pixels.At(3, 3), 0u) << "nothing draws the frame";
  DestroyWindow(top);
  (void)child;
}

TEST(Surfaces, ALayeredWindowIsPresentedWholeByUpdateLayeredWindowWithItsAlpha) {
  PaintingWindows painting;
  HWND window = painting.windows().CreateAt({0, 0, 50, 40}, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
  PumpMessages();
  EXPECT_EQ(Presented(window).presents, 0) << "no WM_PAINT, and its DCs draw nowhere";
  EXPECT_EQ(Presented(window).pixels.At(0, 0), 0u);

  SolidDC source(100, 80, kHalfGreen);
  POINT to = {300, 200};
  SIZE size = {100, 80};
  POINT from = {0, 0};
  // The constant alpha of 128 applies to the whole window, on top of the alpha in each pixel.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
  // Drops the messages from creation, so that a WM_WINDOWPOSCHANGED found below comes from the
  // update, which moves and resizes the window.
  painting.windows().ClearLog();
  ASSERT_TRUE(UpdateLayeredWindow(window, nullptr, &to, &size, source.dc(), &from, 0, &blend,
                                  ULW_ALPHA));
  EXPECT_FALSE(painting.windows().MessagesOnly(window, {WM_WINDOWPOSCHANGED}).empty());
  PresentedWindow presented = Presented(window);
  EXPECT_EQ(presented.rect.left, 300);
  EXPECT_EQ(presented.pixels.width, 100);
  EXPECT_EQ(presented.pixels.At(99, 79), kHalfGreen);
  EXPECT_EQ(presented.alpha, 128);
  EXPECT_EQ(presented.presents, 1);
  // `pixels` keeps what was handed over, while `seen` has the constant alpha applied: 0x80 * 128 /
  // 255 is about 0x40, for alpha and green alike.
  EXPECT_EQ(presented.seen.At(0, 0), 0x40004000u) << "faded by the constant alpha";

  // The source's alpha byte now counts for nothing: 0x80008000 keeps its green of 0x80 and becomes
  // fully opaque.
  blend.AlphaFormat = 0;
  UpdateLayeredWindow(window, nullptr, nullptr, nullptr, source.dc(), &from, 0, &blend, ULW_ALPHA);
  EXPECT_EQ(Presented(window).pixels.At(0, 0), 0xFF008000u) << "without per-pixel alpha: opaque";

  // Made without WS_EX_LAYERED, so the update is refused.
  HWND plain = painting.windows().CreateAt({0, 0, 50, 40}, WS_POPUP);
  EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, nullptr, nullptr, source.dc(), &from, 0, &blend,
                                   ULW_ALPHA));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DestroyWindow(plain);
  DestroyWindow(window);
}

TEST(Surfaces, AWindowRegionHidesAndUnhitsWhatLiesOutsideIt) {
  PaintingWindows painting;
  HWND below = painting.windows().CreateAt({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
  HWND window = painting.windows().CreateAt({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
  PumpMessages();
  // The ellipse of 40 by 40 rounds each corner with a radius of 20. The point (1, 1) is about 27
  // from the corner's centre near (20, 20), so it is outside. After success the system owns the
  // region, so the test must not delete it.
  EXPECT_EQ(SetWindowRgn(window, CreateRoundRectRgn(0, 0, 101, 101, 40, 40), TRUE), 1);
  PumpMessages();
  PresentedWindow presented = Presented(window);
  EXPECT_EQ(presented.pixels.At(0, 0), kRed) << "presented all the same";
  EXPECT_EQ(presented.seen.At(0, 0), 0u) << "but not seen outside the region";
  EXPECT_EQ(presented.seen.At(50, 50), kRed);
  EXPECT_EQ(WindowFromPoint({1, 1}), below) << "the corner is not the window's";
  EXPECT_EQ(WindowFromPoint({50, 50}), window);
  // A null region removes the shape, and the corner belongs to the window again.
  EXPECT_EQ(SetWindowRgn(window, nullptr, FALSE), 1);
  EXPECT_EQ(WindowFromPoint({1, 1}), window);
  DestroyWindow(window);
  DestroyWindow(below);
}

TEST(Surfaces, PresentsAreWrittenAsPngFilesWhenADeveloperAsks) {
  std::string folder = testsupport::WorkDir() + "/presents";
  std::filesystem::create_directories(folder);
  // Set before the window exists and removed after its second paint, so it covers exactly two
  // presents.
  setenv("CORVANTH_PRESENT_DIR", folder.c_str(), 1);
  PaintingWindows painting;
  HWND window = painting.windows().CreateAt({0, 0, 30, 20}, WS_POPUP | WS_VISIBLE);
  PumpMessages();
  // Invalidates the whole client area to bring about the second present, hence the file ending in
  // -2.
  InvalidateRect(window, nullptr, FALSE);
  PumpMessages();
  unsetenv("CORVANTH_PRESENT_DIR");
  char handle[24];
  std::snprintf(handle, sizeof(handle), "%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
  // File names are made of the class name, the handle in plain hexadecimal and the number of the
  // present.
  std::string prefix = folder + "/LoggingWindow-" + handle;
  EXPECT_TRUE(std::filesystem::exists(prefix + "-1.png"));
  EXPECT_TRUE(std::filesystem::exists(prefix + "-2.png"));
  EXPECT_FALSE(std::filesystem::exists(prefix + "-3.png"));
  // An explicit request writes its file although the variable is no longer set.
  EXPECT_TRUE(platform::testing::WritePresentedPng(window, folder + "/asked.png"));
  EXPECT_GT(std::filesystem::file_size(folder + "/asked.png"), 0u);
  std::vector<PresentedWindow> shown = platform::testing::PresentedWindows();
  // Counts on no other presented window being alive, so a window left over from another test in
  // the same process would fail this.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].window, window);
  DestroyWindow(window);
}

}  // namespace
