// Fading in and closing with a fade, on the manual clock: WM_CLOSE 300 ms after Close, once
// however often Close is called meanwhile, never after the object is gone; and what WM_CLOSE
// does to the hovered, pressed and focused controls.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/clock.h"
#include "tests/ui_core/ui_test_support.h"
#include "tests/ui_core/window_test_support.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::ManualClock;
using platform::testing::PumpMessages;
using uitest::AdvanceAndPoll;
using wintest::LoggedControl;
using wintest::OpenWindow;
using wintest::Place;
using wintest::WindowPtr;

class WindowClose : public wintest::WindowTest {
 protected:
  // A window whose root has been painted once and has faded in.
  WindowPtr OpenFadedIn(bool layered = false) {
    WindowPtr window = OpenWithRoot(RECT{100, 100, 500, 400}, layered);
    wintest::PaintNow(*window);
    AdvanceAndPoll(clock, 300ms);
    PumpMessages();
    return window;
  }

  // Keeps WM_CLOSE from destroying the window and records its codes.
  void RecordCloses(wintest::NativeWindow& window) {
    window.onMessage = [this](UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
      if (message != WM_CLOSE) return 0;
      codes.push_back(wParam);
      handled = true;
      return 0;
    };
  }

  ManualClock clock;
  std::vector<WPARAM> codes;
};

TEST_F(WindowClose, TheFirstPaintFadesTheWindowIn) {
  WindowPtr window = OpenWithRoot(RECT{100, 100, 500, 400}, true);
  EXPECT_EQ(window->GetWindowAlpha(), 255);
  wintest::PaintNow(*window);
  EXPECT_EQ(window->GetWindowAlpha(), 0);
  AdvanceAndPoll(clock, 112ms);
  EXPECT_GT(window->GetWindowAlpha(), 0);
  EXPECT_LT(window->GetWindowAlpha(), 255);
  AdvanceAndPoll(clock, 160ms);
  EXPECT_EQ(window->GetWindowAlpha(), 255);
  // The root paints at full strength: its own alpha is the window's business.
  EXPECT_TRUE(root->IsVisible());
}

TEST_F(WindowClose, WithoutRootWmCloseIsPostedAtOnce) {
  WindowPtr window = OpenWindow();
  HWND hwnd = window->GetHWND();
  EXPECT_TRUE(window->Close(5));
  MSG message = {};
  ASSERT_TRUE(PeekMessageW(&message, hwnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
  EXPECT_EQ(message.wParam, 5u);
  PumpMessages();
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowClose, WithRootTheWindowFadesOutAndClosesAfter300Ms) {
  WindowPtr window = OpenFadedIn(true);
  HWND hwnd = window->GetHWND();
  ASSERT_EQ(window->GetWindowAlpha(), 255);
  EXPECT_TRUE(window->Close(3));
  AdvanceAndPoll(clock, 288ms);
  PumpMessages();
  EXPECT_EQ(window->GetWindowAlpha(), 0);
  EXPECT_EQ(window->Count(WM_CLOSE), 0);
  EXPECT_TRUE(IsWindow(hwnd));

  std::vector<WPARAM> seen;
  window->onMessage = [&seen](UINT message, WPARAM wParam, LPARAM, bool&) -> LRESULT {
    if (message == WM_CLOSE) seen.push_back(wParam);
    return 0;
  };
  AdvanceAndPoll(clock, 16ms);
  PumpMessages();
  EXPECT_EQ(seen, (std::vector<WPARAM>{3}));
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowClose, AWindowObjectDeletedDuringTheFadePostsNothing) {
  WindowPtr window = OpenFadedIn();
  HWND hwnd = window->GetHWND();
  window->Close(0);
  AdvanceAndPoll(clock, 100ms);
  // The object goes; its native window stays, and WM_CLOSE would destroy it.
  delete window.release();
  AdvanceAndPoll(clock, 400ms);
  PumpMessages();
  EXPECT_TRUE(IsWindow(hwnd));
  DestroyWindow(hwnd);
}

TEST_F(WindowClose, CloseDuringTheFadePostsWmCloseOnce) {
  WindowPtr window = OpenFadedIn();
  RecordCloses(*window);
  EXPECT_TRUE(window->Close(1));
  AdvanceAndPoll(clock, 96ms);
  EXPECT_TRUE(window->Close(2));  // a second click
  AdvanceAndPoll(clock, 96ms);
  EXPECT_TRUE(window->Close(3));  // Esc
  AdvanceAndPoll(clock, 400ms);
  PumpMessages();
  EXPECT_EQ(codes, (std::vector<WPARAM>{1}));

  // A close the window refused leaves it open: a later Close fades out again.
  EXPECT_TRUE(window->Close(4));
  AdvanceAndPoll(clock, 320ms);
  PumpMessages();
  EXPECT_EQ(codes, (std::vector<WPARAM>{1, 4}));
}

// Presses on a control at the client point, with the mouse or the pen.
struct Press {
  const char* name;
  std::function<void(HWND, POINT)> down;
};

TEST_F(WindowClose, WmCloseLetsGoOfThePressedControlWithoutActivatingIt) {
  const Press presses[] = {
      {"mouse",
       [](HWND hwnd, POINT point) {
         platform::testing::MoveMouse(platform::testing::ScreenPoint(hwnd, point));
         platform::testing::PressButton();
       }},
      {"pen", [](HWND hwnd, POINT point) { platform::testing::PenDown(platform::testing::ScreenPoint(hwnd, point)); }},
      {"touch",
       [](HWND hwnd, POINT point) { platform::testing::TouchDown(1, platform::testing::ScreenPoint(hwnd, point)); }},
  };
  for (const Press& press : presses) {
    SCOPED_TRACE(press.name);
    log.clear();
    WindowPtr owner = OpenWindow(RECT{0, 0, 50, 50});
    WindowPtr window = wintest::OpenWindow(RECT{100, 100, 500, 400}, false, owner->GetHWND());
    root = new ui::Box;
    window->SetRoot(root);
    // The control covers the client origin, where a release at (0, 0) would click it.
    auto* corner = Place(root, L"corner", RECT{0, 0, 100, 40}, &log);
    wintest::PaintNow(*window);
    press.down(window->GetHWND(), POINT{10, 10});
    PumpMessages();
    ASSERT_EQ(corner->state, ui::ControlState::Pushed);
    log.clear();

    bool handled = true;
    window->RouteMessage(WM_CLOSE, 0, 0, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(corner->activations, 0);
    EXPECT_EQ(corner->state, ui::ControlState::Normal);
    EXPECT_FALSE(corner->HasMouseCapture());
    EXPECT_EQ(window->GetPushedControl(), nullptr);
    EXPECT_EQ(window->GetTouchControl(), nullptr);
    EXPECT_EQ(window->GetPointerControl(), nullptr);
    EXPECT_EQ(window->GetFocusControl(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), owner->GetHWND());
    const auto ups = corner->Of(ui::EventKind::ButtonUp);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_FALSE(corner->ContainsPoint(ups[0].mousePoint));
    EXPECT_NE(std::find(log.begin(), log.end(), "corner:killfocus"), log.end());
    platform::testing::ResetUserInput();
  }
}

TEST_F(WindowClose, WmCloseSendsTheHoverControlItsLeave) {
  WindowPtr window = OpenWithRoot();
  auto* field = Place(root, L"field", RECT{50, 50, 150, 90}, &log);
  wintest::PaintNow(*window);
  platform::testing::MoveMouse(platform::testing::ScreenPoint(window->GetHWND(), POINT{60, 60}));
  PumpMessages();
  ASSERT_EQ(window->GetHoverControl(), field);
  log.clear();
  bool handled = false;
  window->RouteMessage(WM_CLOSE, 0, 0, handled);
  EXPECT_EQ(log, (std::vector<std::string>{"field:leave"}));
  EXPECT_EQ(field->Of(ui::EventKind::MouseLeave).back().mousePoint.x, 0);
  EXPECT_EQ(window->GetHoverControl(), nullptr);
}

}  // namespace
