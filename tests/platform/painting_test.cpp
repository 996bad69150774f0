/*
 * Checks how a window's update region grows and shrinks, and when it leads to a WM_PAINT. The
 * tests invalidate or validate parts of a window and compare the bounds of what is left, or pump
 * messages and look at which ones were logged. The region and the message are separate things
 * here: a window that gets no WM_PAINT still keeps its region, and WM_PAINT keeps coming until
 * something validates the window.
 */
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/user_input.h"
#include "tests/platform/window_helpers.h"

namespace {

using platform::testing::PumpMessages;
using platformtest::LoggingWindowClass;
using Numbers = std::vector<UINT>;

// RECT has no comparison operator, whereas a vector can be compared and printed by the test
// macros.
std::vector<LONG> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Yields the bounding box of the region, not its shape, and four zeros when nothing needs
// painting.
std::vector<LONG> UpdateBounds(HWND window) {
  RECT update = {};
  GetUpdateRect(window, &update, FALSE);
  return Edges(update);
}

TEST(UpdateRegion, TakingPartsAwayLeavesTheRestToPaint) {
  LoggingWindowClass windows;
  HWND window = windows.CreateAt({0, 0, 200, 100}, WS_POPUP);
  RECT left = {0, 0, 50, 100};
  RECT right = {150, 0, 200, 100};
  InvalidateRect(window, &left, FALSE);
  InvalidateRect(window, &right, FALSE);
  EXPECT_EQ(UpdateBounds(window), (std::vector<LONG>{0, 0, 200, 100}));
  ValidateRect(window, &left);
  EXPECT_EQ(UpdateBounds(window), (std::vector<LONG>{150, 0, 200, 100}))
      << "the gap between the two parts never needed painting";
  // A hole inside the remaining strip does not change its bounding box.
  RECT middle = {160, 40, 180, 60};
  ValidateRect(window, &middle);
  EXPECT_EQ(UpdateBounds(window), (std::vector<LONG>{150, 0, 200, 100}));
  RECT top = {0, 0, 200, 40};
  ValidateRect(window, &top);
  // The hole starts at y 40 as well, but the parts of the strip beside it still reach up to 40.
  EXPECT_EQ(UpdateBounds(window), (std::vector<LONG>{150, 40, 200, 100}));
  ValidateRect(window, nullptr);
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
  DestroyWindow(window);
}

TEST(Painting, WmPaintComesOnlyForShownWindowsThatAreNotLayered) {
  struct Case {
    const char* name;
    DWORD style;
    DWORD exStyle;
    bool childOfHidden;
    bool expectPaint;
  };
  const Case cases[] = {
      {"hidden", WS_POPUP, 0, false, false},
      {"shown", WS_POPUP | WS_VISIBLE, 0, false, true},
      {"shown layered", WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, false, false},
      {"shown child of a hidden window", WS_CHILD | WS_VISIBLE, 0, true, false},
  };
  for (const Case& c : cases) {
    LoggingWindowClass windows;
    HWND parent = c.childOfHidden ? windows.CreateAt({0, 0, 300, 300}, WS_POPUP) : nullptr;
    HWND window = windows.CreateAt({0, 0, 100, 100}, c.style, c.exStyle, parent);
    PumpMessages();
    // Drops what creation left invalid, so that the small rectangle below is all there is.
    ValidateRect(window, nullptr);
    windows.ClearLog();
    RECT part = {10, 10, 20, 20};
    InvalidateRect(window, &part, FALSE);
    PumpMessages();
    bool painted = !windows.MessagesOnly(window, {WM_PAINT}).empty();
    EXPECT_EQ(painted, c.expectPaint) << c.name;
    if (!c.expectPaint) {
      EXPECT_EQ(UpdateBounds(window), (std::vector<LONG>{10, 10, 20, 20}))
          << c.name << ": the update region is kept all the same";
    }
    DestroyWindow(parent ? parent : window);
  }
}

TEST(Painting, BeginPaintErasesFirstThenHandsOverTheUpdateRectangle) {
  LoggingWindowClass windows;
  std::vector<LONG> painted;
  // Starts as TRUE so that the final check proves BeginPaint has changed it.
  BOOL fErase = TRUE;
  windows.SetHandler([&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // A nonzero answer says the background is erased, and BeginPaint then reports fErase as FALSE.
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    painted = Edges(paint.rcPaint);
    fErase = paint.fErase;
    EndPaint(window, &paint);
    return 0;
  });
  HWND window = windows.CreateAt({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
  PumpMessages();
  EXPECT_EQ(painted, (std::vector<LONG>{0, 0, 100, 100})) << "showing made it all invalid";
  windows.ClearLog();
  RECT part = {5, 6, 30, 40};
  InvalidateRect(window, &part, TRUE);
  EXPECT_EQ(PumpMessages(), 1) << "one WM_PAINT: BeginPaint validated the window";
  // WM_ERASEBKGND is sent from within BeginPaint, so it is logged after WM_PAINT and does not add
  // to the count of pumped messages.
  EXPECT_EQ(windows.MessagesOf(window), (Numbers{WM_PAINT, WM_ERASEBKGND}));
  EXPECT_EQ(painted, (std::vector<LONG>{5, 6, 30, 40}));
  EXPECT_FALSE(fErase) << "the window erased its background itself";
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
  DestroyWindow(window);
}

TEST(Painting, AWindowThatDoesNotValidateIsAskedAgain) {
  LoggingWindowClass windows;
  windows.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_PAINT) return 0;  // paints nothing, validates nothing
    return std::nullopt;
  });
  HWND window = windows.CreateAt({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
  // The region stays invalid, so a new WM_PAINT is there each time and only the limit of 5 ends
  // the pumping.
  EXPECT_EQ(PumpMessages(5), 5);
  ValidateRect(window, nullptr);
  EXPECT_EQ(PumpMessages(5), 0);
  DestroyWindow(window);
}

TEST(Painting, GrowingAWindowInvalidatesWhatItUncovers) {
  struct Case {
    const char* name;
    UINT classStyle;
    UINT flags;
    std::vector<LONG> leftAfterValidatingTheStrip;  // after validating the new right strip
  };
  const Case cases[] = {
      {"only the new parts", 0, 0, {0, 100, 100, 120}},
      {"all with CS_HREDRAW", CS_HREDRAW, 0, {0, 0, 100, 120}},
      {"nothing without redraw", 0, SWP_NOREDRAW, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    LoggingWindowClass windows(L"Growing", c.classStyle);
    HWND window = windows.CreateAt({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    ValidateRect(window, nullptr);
    SetWindowPos(window, nullptr, 0, 0, 150, 120,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | c.flags);
    // Growing from 100x100 to 150x120 uncovers a strip on the right and one below. Together they
    // have the same bounds as the whole window, so the right one is validated first. What is left
    // is then {0, 100, 100, 120} for the new parts alone, but {0, 0, 100, 120} if the old area was
    // invalidated too.
    RECT strip = {100, 0, 150, 120};
    ValidateRect(window, &strip);
    EXPECT_EQ(UpdateBounds(window), c.leftAfterValidatingTheStrip) << c.name;
    DestroyWindow(window);
  }
}

}  // namespace
