// Many windows made, used and destroyed: run under the address sanitizer, nothing may leak
// or be touched after it is gone.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/testing/user_input.h"
#include "tests/platform/window_helpers.h"

namespace {

using platform::testing::PumpMessages;
using platformtest::LoggingWindowClass;

// Walks the desktop's direct children from sibling to sibling. Owned popups are counted too, since
// they are top-level windows and not children of their owner.
int TopLevelCount() {
  int count = 0;
  for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window;
       window = GetWindow(window, GW_HWNDNEXT)) {
    ++count;
  }
  return count;
}

TEST(DesktopStress, ManyWindowsComeAndGoWithTheirInputPaintingAndTimers) {
  LoggingWindowClass windows(L"Stressed", CS_DBLCLKS);
  // Leaves work pending on purpose: a move arms hover and leave tracking with a 1 ms hover time,
  // and a press captures the mouse, so windows can be destroyed in the middle of either.
  windows.SetHandler([](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_MOUSEMOVE) {
      TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, window, 1};
      TrackMouseEvent(&track);
    }
    if (message == WM_LBUTTONDOWN) SetCapture(window);
    if (message == WM_LBUTTONUP) ReleaseCapture();
    return std::nullopt;
  });
  constexpr int kRounds = 150;
  // The remainders by 7, 3, 4 and 2 vary position, layering and focus, destruction order and
  // pumping. They repeat after 84 rounds, so 150 rounds meet every combination.
  for (int round = 0; round < kRounds; ++round) {
    LONG x = 50 + (round % 7) * 30;
    HWND top = windows.CreateAt({x, 50, x + 300, 350}, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                round % 3 == 0 ? WS_EX_LAYERED : 0);
    ASSERT_NE(top, nullptr);
    HWND popup = windows.CreateAt({x, 400, x + 100, 500}, WS_POPUP | WS_VISIBLE, 0, top);
    HWND children[3];
    for (int i = 0; i < 3; ++i) {
      children[i] = windows.CreateAt({10 + i * 60, 10, 60 + i * 60, 60}, WS_CHILD | WS_VISIBLE,
                                     0, top);
    }
    SetFocus(children[round % 3]);
    SetTimer(top, 1, 10, nullptr);
    InvalidateRect(children[1], nullptr, TRUE);
    POINT inChild = platform::testing::ScreenPoint(children[round % 3], {5, 5});
    platform::testing::MoveMouse(inChild);
    platform::testing::Click(inChild);
    platform::testing::TypeText(L"x");
    platform::testing::TurnWheel(WHEEL_DELTA);
    platform::testing::TouchDown(1, inChild);
    // In odd rounds messages are handled while the touch is still down; in even rounds what is
    // queued waits until the windows are gone.
    if (round % 2) PumpMessages();
    platform::testing::TouchUp(1, inChild);
    if (round % 4 == 0) DestroyWindow(popup);
    DestroyWindow(top);
    // The popup is owned by `top` and must go with it in the rounds that did not destroy it first.
    // The timer is not killed either, so it has to end with its window.
    EXPECT_FALSE(IsWindow(popup));
    PumpMessages();
  }
  EXPECT_EQ(TopLevelCount(), 0);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(PumpMessages(), 0);
}

}  // namespace
