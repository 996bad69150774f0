/*
 * Feeds simulated mouse input to real windows and checks which messages arrive, in what order and
 * with which parameters. The fixture builds a parent and a child from a window class that logs
 * what it receives. A test moves the mouse, clicks or turns the wheel, calls PumpMessages to
 * deliver what is queued, and then compares the log with what it expects. Reading the log through
 * Received also empties it, so each such call marks the start of the next step. Time stands still
 * until a test advances the manual clock, which makes the hover and double-click limits exact.
 */
#include <windows.h>

#include <chrono>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/clock.h"
#include "platform/testing/cursor.h"
#include "platform/testing/user_input.h"
#include "tests/platform/window_helpers.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::MoveMouse;
using platform::testing::PressButton;
using platform::testing::PumpMessages;
using platform::testing::ReleaseButton;
using platformtest::LoggingWindowClass;
using Numbers = std::vector<UINT>;
using Sequence = std::vector<std::pair<HWND, UINT>>;

// Received drops whatever is not listed here, so activation, focus and painting messages cannot
// disturb the exact sequences the tests compare. WM_ACTIVATE is not in the list, for example, and
// has to be looked up with windows.Last instead.
const Numbers kMouseMessages = {
    WM_NCHITTEST,     WM_SETCURSOR,      WM_MOUSEACTIVATE,   WM_MOUSEMOVE,     WM_NCMOUSEMOVE,
    WM_LBUTTONDOWN,   WM_LBUTTONUP,      WM_LBUTTONDBLCLK,   WM_RBUTTONDOWN,   WM_RBUTTONUP,
    WM_NCLBUTTONDOWN, WM_NCLBUTTONUP,    WM_NCLBUTTONDBLCLK, WM_CONTEXTMENU,   WM_MOUSEHOVER,
    WM_MOUSELEAVE,    WM_MOUSEWHEEL,     WM_CAPTURECHANGED,  WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE,
};

// A shown top-level window at (100, 100, 400, 300) with a child at (50, 50, 150, 100) of its
// client area, on a manual clock. The window answers WM_NCHITTEST with HTCAPTION over the
// top 20 pixels of its client area, like a skinned window's caption.
class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before the windows are created, so messages sent during creation pass through it
    // too. At that time top is still null and the hit-test branch does not match.
    windows.SetHandler([this](HWND window, UINT message, WPARAM, LPARAM lParam)
                           -> std::optional<LRESULT> {
      if (window == top && message == WM_NCHITTEST) {
        // The two halves of lParam are signed 16-bit screen coordinates. Without the casts a point
        // at x = -5 would be read as 65531.
        POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ScreenToClient(window, &point);
        // The point is in client coordinates by now: screen y 105 becomes 5 and hits the caption,
        // while 170 becomes 70 and hits the client area.
        return point.y < 20 ? HTCAPTION : HTCLIENT;
      }
      // The member is looked up for every message, so a test can assign its handler after SetUp
      // has run. It does not see the hit tests of top, which are answered above.
      return handler ? handler(window, message) : std::nullopt;
    });
    top = windows.CreateAt({100, 100, 400, 300}, WS_POPUP | WS_VISIBLE);
    // The rectangle holds edges relative to the client area of top. A plain pop-up has no border,
    // so the child covers (150, 150) to (250, 200) on the screen.
    child = windows.CreateAt({50, 50, 150, 100}, WS_CHILD | WS_VISIBLE, 0, top);
    PumpMessages();
    windows.ClearLog();
  }
  void TearDown() override {
    // Parks the mouse outside the windows before they go, so the next test's windows, made at the
    // same place, do not appear under it.
    MoveMouse({0, 0});
    // The child is destroyed along with its parent.
    DestroyWindow(top);
    PumpMessages();
  }

  // What the windows received of the mouse's messages, in order.
  Sequence Received() {
    Sequence sequence;
    for (const auto& entry : windows.log()) {
      if (std::find(kMouseMessages.begin(), kMouseMessages.end(), entry.message) !=
          kMouseMessages.end()) {
        sequence.push_back({entry.window, entry.message});
      }
    }
    // This discards the entries that were filtered out as well, so windows.Last has to be asked
    // before Received, not after it.
    windows.ClearLog();
    return sequence;
  }

  platform::testing::ManualClock clock;
  // Without CS_DBLCLKS a quick second press would arrive as another WM_LBUTTONDOWN and the
  // double-click tests would fail.
  LoggingWindowClass windows{L"MouseWindows", CS_DBLCLKS};
  std::function<std::optional<LRESULT>(HWND, UINT)> handler;
  HWND top = nullptr;
  HWND child = nullptr;
};

TEST_F(MouseTest, AMoveIsHitTestedAnnouncedAndQueuedInClientCoordinates) {
  MoveMouse({160, 170});  // (60, 70) in the top window: on the child at (10, 20)
  // The hit test and the cursor messages are sent while the mouse moves, so they are in the log
  // before anything is pumped. WM_MOUSEMOVE waits in the queue until PumpMessages.
  EXPECT_EQ(Received(), (Sequence{{child, WM_NCHITTEST}, {child, WM_SETCURSOR},
                                  {top, WM_SETCURSOR}}))
      << "the child's default handling asks its parent first";
  PumpMessages();
  auto move = windows.Last(child, WM_MOUSEMOVE);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->lParam, MAKELPARAM(10, 20));
  // No button and no modifier key is down.
  EXPECT_EQ(move->wParam, 0u);
  windows.ClearLog();

  // At (10, 5) in the window, within the 20 caption pixels, so the move arrives as a non-client
  // message.
  MoveMouse({110, 105});  // the caption
  PumpMessages();
  EXPECT_EQ(Received(), (Sequence{{top, WM_NCHITTEST}, {top, WM_SETCURSOR}, {top, WM_NCMOUSEMOVE}}));
  MoveMouse({10, 10});  // the desktop
  PumpMessages();
  EXPECT_EQ(Received(), Sequence{});
  // The cursor itself moves even where no window of the test is told about it.
  POINT cursor = {};
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 10);
}

TEST_F(MouseTest, MovesWaitingTogetherMakeOneMessage) {
  MoveMouse({210, 210});
  MoveMouse({211, 211});
  MoveMouse({212, 213});
  // Nothing is pumped between the moves, so they collapse into one message with the last position:
  // 212 - 100 = 112 and 213 - 100 = 113.
  EXPECT_EQ(PumpMessages(), 1);
  EXPECT_EQ(windows.Last(top, WM_MOUSEMOVE)->lParam, MAKELPARAM(112, 113));
}

TEST_F(MouseTest, HoverComesAfterTheHoverTimeAndLeaveWhenTheMouseGoes) {
  // Asks for tracking on a move unless it is on, as the UI framework does.
  bool tracking = false;
  // Only watches: every path returns nullopt, so the messages are handled further as if no handler
  // were set. Clearing the flag on hover or leave lets the next move ask for tracking again.
  handler = [&](HWND window, UINT message) -> std::optional<LRESULT> {
    if (window != top) return std::nullopt;
    if (message == WM_MOUSEMOVE && !tracking) {
      TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, top, 100};
      tracking = TrackMouseEvent(&track);
    }
    if (message == WM_MOUSEHOVER || message == WM_MOUSELEAVE) tracking = false;
    return std::nullopt;
  };
  MoveMouse({300, 250});
  PumpMessages();
  Received();
  // One millisecond short of the 100 asked for, so nothing is due yet.
  clock.Advance(99ms);
  EXPECT_EQ(PumpMessages(), 0);
  MoveMouse({301, 251});  // within the hover rectangle: the time runs on
  PumpMessages();
  clock.Advance(1ms);
  PumpMessages();
  auto hover = windows.Last(top, WM_MOUSEHOVER);
  ASSERT_TRUE(hover);
  // The position is that of the mouse when the hover comes, (301, 251) less the window's origin,
  // not the one where tracking began.
  EXPECT_EQ(hover->lParam, MAKELPARAM(201, 151));
  EXPECT_EQ(Received(), (Sequence{{top, WM_NCHITTEST}, {top, WM_SETCURSOR}, {top, WM_MOUSEMOVE},
                                  {top, WM_MOUSEHOVER}}));

  MoveMouse({350, 250});  // the move asks for tracking again
  PumpMessages();
  Received();
  MoveMouse({360, 250});  // beyond the rectangle: the time starts again
  PumpMessages();
  clock.Advance(60ms);
  // 60 of the 100 ms have run by now. The 100 ms that follow would complete the hover if leaving
  // did not cancel it.
  MoveMouse({500, 500});  // off the window
  PumpMessages();
  clock.Advance(100ms);
  PumpMessages();
  EXPECT_EQ(Received(), (Sequence{{top, WM_NCHITTEST}, {top, WM_SETCURSOR}, {top, WM_MOUSEMOVE},
                                  {top, WM_MOUSELEAVE}}))
      << "no hover once the mouse has left";
}

TEST_F(MouseTest, TrackingALeaveWhereTheMouseIsNotLeavesAtOnce) {
  MoveMouse({10, 10});
  // The hover time of 0 plays no part because TME_HOVER is not requested.
  TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, top, 0};
  TrackMouseEvent(&track);
  PumpMessages();
  EXPECT_EQ(Received(), (Sequence{{top, WM_MOUSELEAVE}}));
}

TEST_F(MouseTest, ClicksBecomeDoubleClicksWithinTheTimeAndRectangle) {
  // Each case clicks at (300, 250), lets `gap` pass and presses again at `second`; `expected` is
  // the message that second press must produce.
  struct Case {
    const char* name;
    std::chrono::milliseconds gap;
    POINT second;
    UINT expected;
  };
  // Both limits are inclusive: 500 ms and an offset of 2 pixels still pair the presses, 501 ms or
  // 3 pixels do not. The caption case is both out of range and in another hit-test area, so it
  // gives a non-client press.
  const Case cases[] = {
      {"at once", 0ms, {300, 250}, WM_LBUTTONDBLCLK},
      {"at the time limit", 500ms, {300, 250}, WM_LBUTTONDBLCLK},
      {"too late", 501ms, {300, 250}, WM_LBUTTONDOWN},
      {"two pixels off", 100ms, {302, 248}, WM_LBUTTONDBLCLK},
      {"three pixels off", 100ms, {303, 250}, WM_LBUTTONDOWN},
      {"in the caption", 100ms, {300, 105}, WM_NCLBUTTONDOWN},
  };
  for (const Case& c : cases) {
    clock.Advance(1s);  // no earlier click counts
    platform::testing::Click({300, 250});
    clock.Advance(c.gap);
    MoveMouse(c.second);
    PressButton();
    PumpMessages();
    // The log holds the first click's press too. Overwriting the value at each press leaves that
    // of the second one.
    UINT last = 0;
    for (const auto& [window, message] : Received()) {
      if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_NCLBUTTONDOWN) {
        last = message;
      }
    }
    EXPECT_EQ(last, c.expected) << c.name;
    // The button has to be up again before the next case clicks.
    ReleaseButton();
    PumpMessages();
  }
}

TEST_F(MouseTest, AThirdClickStartsAnewAndAClassWithoutDoubleClicksGetsPresses) {
  // The clock does not move, so all three presses are within the time limit. The second one uses
  // up the pair, and the third counts as a first press again.
  for (int i = 0; i < 3; ++i) platform::testing::Click({300, 250});
  PumpMessages();
  Numbers presses;
  for (const auto& [window, message] : Received()) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) presses.push_back(message);
  }
  EXPECT_EQ(presses, (Numbers{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));

  LoggingWindowClass plain(L"PlainWindows");
  HWND window = plain.CreateAt({600, 100, 700, 200}, WS_POPUP | WS_VISIBLE);
  PumpMessages();
  platform::testing::Click({650, 150});
  platform::testing::Click({650, 150});
  PumpMessages();
  EXPECT_EQ(plain.MessagesOnly(window, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (Numbers{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  DestroyWindow(window);
}

TEST_F(MouseTest, TheCaptureKeepsTheMouseWhereverItGoes) {
  MoveMouse({160, 170});
  PressButton();
  PumpMessages();
  // Taken after the press has been delivered, so the press still follows the ordinary hit test.
  SetCapture(child);
  Received();
  MoveMouse({700, 500});  // far off both windows
  ReleaseButton();
  PumpMessages();
  auto move = windows.Last(child, WM_MOUSEMOVE);
  ASSERT_TRUE(move);
  // Relative to the child's origin at (150, 150): 700 - 150 = 550 and 500 - 150 = 350, although
  // the point is far outside the child.
  EXPECT_EQ(move->lParam, MAKELPARAM(550, 350));
  EXPECT_EQ(Received(), (Sequence{{child, WM_MOUSEMOVE}, {child, WM_LBUTTONUP}}))
      << "no hit test and no cursor question while captured";
  ReleaseCapture();
  // Drops the WM_CAPTURECHANGED that giving up the capture sends; otherwise it would be the front
  // entry checked below.
  Received();
  MoveMouse({160, 170});
  PumpMessages();
  EXPECT_EQ(Received().front(), (std::pair<HWND, UINT>{child, WM_NCHITTEST}));
}

TEST_F(MouseTest, ARightClickAsksForAContextMenuAtTheScreenPoint) {
  platform::testing::Click({160, 170}, VK_RBUTTON);
  PumpMessages();
  EXPECT_EQ(windows.MessagesOnly(child, {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}),
            (Numbers{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}));
  auto menu = windows.Last(top, WM_CONTEXTMENU);
  ASSERT_TRUE(menu) << "the child's default handling passed it to its parent";
  // wParam still names the window that was clicked after the message has gone up to the parent,
  // and lParam holds screen coordinates, not the client point (10, 20).
  EXPECT_EQ(menu->wParam, reinterpret_cast<WPARAM>(child));
  EXPECT_EQ(menu->lParam, MAKELPARAM(160, 170));
}

TEST_F(MouseTest, AClickOnAnInactiveWindowActivatesItUnlessItSaysOtherwise) {
  // Showing another top-level window activates it, which leaves top inactive for the click that
  // follows.
  HWND other = windows.CreateAt({600, 100, 700, 200}, WS_POPUP | WS_VISIBLE);
  PumpMessages();
  Received();
  platform::testing::Click({160, 170});
  PumpMessages();
  EXPECT_EQ(GetActiveWindow(), top);
  // The click lands on the child, but activation goes to its top-level window, since a child
  // window cannot be the active one.
  auto activate = windows.Last(top, WM_ACTIVATE);
  ASSERT_TRUE(activate);
  EXPECT_EQ(LOWORD(activate->wParam), WA_CLICKACTIVE);
  EXPECT_EQ(windows.MessagesOnly(child, {WM_MOUSEACTIVATE, WM_LBUTTONDOWN}),
            (Numbers{WM_MOUSEACTIVATE, WM_LBUTTONDOWN}));

  handler = [](HWND, UINT message) -> std::optional<LRESULT> {
    // This answer refuses the activation and discards the press. The release is not covered by it
    // and still arrives.
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATEANDEAT;
    return std::nullopt;
  };
  windows.ClearLog();
  platform::testing::Click({650, 150});
  PumpMessages();
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(windows.MessagesOnly(other, {WM_LBUTTONDOWN, WM_LBUTTONUP}), Numbers{WM_LBUTTONUP})
      << "the press was eaten";
  DestroyWindow(other);
}

TEST_F(MouseTest, ADisabledWindowGetsNoInputAndAClickOnItBringsItsPopupForward) {
  // With WS_POPUP the last argument makes top the owner, not the parent, so the pop-up stays
  // enabled when top is disabled. It is also destroyed with top in TearDown.
  HWND popup = windows.CreateAt({600, 100, 700, 200}, WS_POPUP | WS_VISIBLE, 0, top);
  EnableWindow(top, FALSE);
  HWND other = windows.CreateAt({800, 100, 900, 200}, WS_POPUP | WS_VISIBLE);
  PumpMessages();
  ASSERT_EQ(GetActiveWindow(), other);
  Received();
  platform::testing::Click({160, 170});
  platform::testing::TurnWheel(WHEEL_DELTA);
  PumpMessages();
  // The wheel message goes to the pop-up although the mouse is over top, because the wheel follows
  // the focus and not the position.
  Sequence received = Received();
  EXPECT_EQ(received, (Sequence{{top, WM_SETCURSOR}, {top, WM_SETCURSOR}, {top, WM_SETCURSOR},
                                {popup, WM_MOUSEWHEEL}}))
      << "the disabled window is not even hit-tested, its child neither; the press brought "
         "the pop-up forward, which has the focus now";
  EXPECT_EQ(GetActiveWindow(), popup);
  DestroyWindow(other);
}

TEST_F(MouseTest, TheWheelTurnsForTheFocusWindowAndClimbsToItsParent) {
  SetFocus(child);
  // Over top but outside the child, so a wheel message at the child can only be due to the focus.
  MoveMouse({390, 290});
  Received();
  platform::testing::PressKey(VK_SHIFT);
  platform::testing::TurnWheel(-2 * WHEEL_DELTA);
  platform::testing::ReleaseKey(VK_SHIFT);
  PumpMessages();
  auto wheel = windows.Last(child, WM_MOUSEWHEEL);
  ASSERT_TRUE(wheel);
  // WHEEL_DELTA is 120, and the macro reads the high word as signed: two notches back give -240.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel->wParam), -240);
  EXPECT_EQ(GET_KEYSTATE_WPARAM(wheel->wParam), MK_SHIFT);
  EXPECT_EQ(wheel->lParam, MAKELPARAM(390, 290)) << "screen coordinates";
  EXPECT_TRUE(windows.Last(top, WM_MOUSEWHEEL)) << "passed on by the child's default handling";
}

TEST_F(MouseTest, TheCaptionMovesTheWindowAndTheCursorFollowsTheBorders) {
  MoveMouse({150, 105});
  PressButton();
  PumpMessages();  // WM_NCLBUTTONDOWN: the default handling starts the move
  MoveMouse({180, 125});
  MoveMouse({200, 145});
  ReleaseButton();
  PumpMessages();
  RECT rect = {};
  GetWindowRect(top, &rect);
  // The mouse went from (150, 105) to (200, 145), so the window moves by 50 and 40 from its origin
  // at (100, 100).
  EXPECT_EQ(rect.left, 150);
  EXPECT_EQ(rect.top, 140);
  // Only the counts of a few messages matter here, not the exact sequence that the move produces.
  Numbers received;
  for (const auto& [window, message] : Received()) received.push_back(message);
  EXPECT_EQ(std::count(received.begin(), received.end(), WM_ENTERSIZEMOVE), 1);
  EXPECT_EQ(std::count(received.begin(), received.end(), WM_EXITSIZEMOVE), 1);
  EXPECT_EQ(std::count(received.begin(), received.end(), WM_NCLBUTTONUP), 0)
      << "the move swallows the release";

  LoggingWindowClass framed(L"FramedWindows");
  HWND sizable = framed.CreateAt({600, 100, 900, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  MoveMouse({602, 250});  // the left sizing border
  EXPECT_EQ(platform::testing::CurrentCursorName(), L"sizewe");
  PressButton();
  PumpMessages();
  MoveMouse({582, 250});
  ReleaseButton();
  RECT sized = {};
  GetWindowRect(sizable, &sized);
  // Dragging the border 20 pixels to the left moves only that edge, from 600 to 580; the right one
  // stays.
  EXPECT_EQ(sized.left, 580);
  EXPECT_EQ(sized.right, 900);
  DestroyWindow(sizable);
}

}  // namespace
