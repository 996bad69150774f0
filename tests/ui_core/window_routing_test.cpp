// Native messages reaching controls as events, played by the simulated user on the manual
// clock: hover enter and leave, the pressed control holding the capture, focus and the Tab
// order, keys, the wheel, tooltips after their delay, touch and pen, message filters, the
// cursor, child notifications and the delayed deletion of controls.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/clock.h"
#include "platform/testing/cursor.h"
#include "platform/testing/system_functions.h"
#include "platform/testing/tooltips.h"
#include "tests/ui_core/ui_test_support.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/core/input_functions.h"
#include "ui/core/layout.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::ManualClock;
using platform::testing::PumpMessages;
using uitest::AdvanceAndPoll;
using wintest::LoggedControl;
using wintest::Place;
using wintest::WindowPtr;
using Log = std::vector<std::string>;

// Two controls side by side in a 400 x 300 window at (100, 100).
class WindowRouting : public wintest::WindowTest {
 protected:
  // The order matters: the paint arranges the two new controls so that the mouse can find them,
  // and the log is cleared last so that a test starts without the entries of the setup.
  void SetUp() override {
    WindowTest::SetUp();
    window = OpenWithRoot();
    hwnd = window->GetHWND();
    // Both controls write to the same log, which is what lets a test check the order of events
    // between them.
    a = Place(root, L"a", RECT{10, 10, 110, 60}, &log);
    b = Place(root, L"b", RECT{200, 10, 300, 60}, &log);
    wintest::PaintNow(*window);
    log.clear();
  }
  void TearDown() override {
    // The window goes before the base fixture is torn down. From here on a and b must not be used.
    window.reset();
    WindowTest::TearDown();
  }

  // The simulated devices take screen points. With the window at (100, 100), client (20, 20)
  // becomes (120, 120).
  POINT Screen(POINT client) const { return platform::testing::ScreenPoint(hwnd, client); }
  void Move(POINT client) {
    platform::testing::MoveMouse(Screen(client));
    // The input only reaches the window's procedure once the queue is pumped, so the helpers pump
    // before a test looks at the result.
    PumpMessages();
  }
  void Click(POINT client) {
    platform::testing::Click(Screen(client));
    PumpMessages();
  }
  void Type(UINT key) {
    platform::testing::TypeKey(key);
    PumpMessages();
  }

  // The entries of the log whose kind is one of these.
  Log Only(std::set<std::string> kinds) const {
    Log kept;
    for (const std::string& entry : log) {
      // For "a:enter" the colon is at 1, so the kind starts at 2. An entry without a colon is
      // compared whole, since npos + 1 wraps to 0.
      if (kinds.count(entry.substr(entry.find(':') + 1))) kept.push_back(entry);
    }
    return kept;
  }

  // Being a member, the clock exists before SetUp opens the window and is destroyed after it.
  ManualClock clock;
  WindowPtr window;
  HWND hwnd = nullptr;
  // These pointers do not own the controls, which sit under the root. A test that removes one has
  // to stop using its pointer.
  LoggedControl* a = nullptr;
  LoggedControl* b = nullptr;
};

const std::set<std::string> kHoverKinds = {"enter", "leave", "move"};
const std::set<std::string> kButtonKinds = {"down", "up", "rdown", "rup", "internalmenu", "dblclick"};
const std::set<std::string> kFocusKinds = {"internalsetfocus", "setfocus", "internalkillfocus", "killfocus"};

TEST_F(WindowRouting, HoverEnterAndLeaveComeInPairs) {
  Move({20, 20});
  Move({30, 30});
  Move({210, 20});
  Move({150, 150});  // the root's own area
  Move({220, 30});
  platform::testing::MoveMouse(POINT{20, 20});  // off the window
  PumpMessages();
  // Moving within a adds only a move. The root writes no entries, so its own area shows up just as
  // the leave of b, and coming back from there enters b again.
  EXPECT_EQ(Only(kHoverKinds), (Log{"a:enter", "a:move", "a:move", "a:leave", "b:enter", "b:move", "b:leave",
                                    "b:enter", "b:move", "b:leave"}));
  EXPECT_EQ(window->GetHoverControl(), nullptr);
  // Leaving the window resets the last point to -1, so a stale position cannot be taken for the
  // mouse still being inside.
  EXPECT_EQ(window->GetLastMousePoint().x, -1);
  EXPECT_EQ(a->state, ui::ControlState::Normal);
}

TEST_F(WindowRouting, MouseMovesCarryTheirClientPoint) {
  Move({42, 37});
  const auto moves = a->Of(ui::EventKind::MouseMove);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].mousePoint.x, 42);
  EXPECT_EQ(moves[0].mousePoint.y, 37);
  EXPECT_EQ(window->GetLastMousePoint().x, 42);
}

TEST_F(WindowRouting, ThePushedControlKeepsTheMouseUntilTheRelease) {
  const struct {
    const char* where;
    POINT release;
    int clicks;
  } cases[] = {{"on it", {60, 30}, 1}, {"on another control", {250, 30}, 0}, {"outside the window", {-50, 30}, 0}};
  // The three rows share the window and the controls, so the log and the click count are reset for
  // each.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    log.clear();
    a->activations = 0;
    Move({20, 20});
    platform::testing::PressButton();
    PumpMessages();
    EXPECT_EQ(window->GetPushedControl(), a);
    // The capture is what still delivers moves and the release at client x -50, outside the
    // window.
    EXPECT_EQ(GetCapture(), hwnd);
    Move({250, 30});
    Move(c.release);
    platform::testing::ReleaseButton();
    PumpMessages();
    // Every move while pressed went to the pressed control, wherever the mouse was.
    const Log moves = Only({"move"});
    // The expected log has as many entries as were found, all "a:move". The number of moves is
    // left open, but a single "b:move" fails the check.
    EXPECT_EQ(moves, Log(moves.size(), "a:move"));
    EXPECT_EQ(Only({"down", "up"}), (Log{"a:down", "a:up"}));
    // The release at (60, 30) lies inside a's 10 to 110 and counts as a click. At x 250 or -50 the
    // control still gets its "up" but is not activated.
    EXPECT_EQ(a->activations, c.clicks);
    EXPECT_EQ(window->GetPushedControl(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(window->IsCaptured());
  }
}

TEST_F(WindowRouting, ARightClickEndsWithTheContextMenuRequest) {
  Move({20, 20});
  platform::testing::PressButton(VK_RBUTTON);
  platform::testing::ReleaseButton(VK_RBUTTON);
  PumpMessages();
  EXPECT_EQ(Only(kButtonKinds), (Log{"a:rdown", "a:rup", "a:internalmenu"}));
  const auto menus = a->Of(ui::EventKind::InternalMenu);
  ASSERT_EQ(menus.size(), 1u);
  // The pointer is converted to ui::Control* first, because the address of the base part can
  // differ from that of the LoggedControl.
  EXPECT_EQ(menus[0].lParam, reinterpret_cast<LPARAM>(static_cast<ui::Control*>(a)));
  EXPECT_EQ(window->GetPushedControl(), nullptr);
}

TEST_F(WindowRouting, ClicksMoveTheFocus) {
  Click({20, 20});
  EXPECT_EQ(Only(kFocusKinds), (Log{"a:internalsetfocus", "a:setfocus"}));
  // The native focus stays with the one window, while the focus of the controls is kept inside it.
  EXPECT_EQ(GetFocus(), hwnd);
  log.clear();
  Click({220, 20});
  // The old control hears of its loss in full before the new one hears of its gain.
  EXPECT_EQ(Only(kFocusKinds), (Log{"a:internalkillfocus", "a:killfocus", "b:internalsetfocus", "b:setfocus"}));
  EXPECT_EQ(window->GetFocusControl(), b);
  EXPECT_TRUE(b->HasFocus());
  EXPECT_FALSE(a->HasFocus());
}

TEST_F(WindowRouting, TabWalksTheFocusRoundBothWays) {
  auto* c = Place(root, L"c", RECT{10, 100, 110, 150}, &log);
  wintest::PaintNow(*window);
  Click({20, 20});
  // Each step starts from where the one before ended, beginning at a. Forward gives b, c and round
  // to a. Backward gives round to c, then b and a, and round to c again.
  const struct {
    bool shift;
    ui::Control* expected;
  } steps[] = {{false, b}, {false, c}, {false, a}, {true, c}, {true, b}, {true, a}, {true, c}};
  for (const auto& step : steps) {
    // Shift is really held on the simulated keyboard while Tab is typed, and its release is pumped
    // before the next step so that it cannot turn that one round.
    if (step.shift) platform::testing::PressKey(VK_SHIFT);
    Type(VK_TAB);
    if (step.shift) platform::testing::ReleaseKey(VK_SHIFT);
    PumpMessages();
    EXPECT_EQ(window->GetFocusControl(), step.expected);
  }
  // The Tab itself raises no key event (Shift does).
  for (LoggedControl* control : {a, b, c}) {
    for (const ui::EventArgs& event : control->Of(ui::EventKind::KeyDown)) {
      EXPECT_NE(event.wParam, static_cast<WPARAM>(VK_TAB));
    }
  }
}

TEST_F(WindowRouting, MoveFocusWithoutAFocusControl) {
  // With no control to start from, both values of the argument lead to a, the first one placed.
  EXPECT_TRUE(window->MoveFocus(false));
  EXPECT_EQ(window->GetFocusControl(), a);
  window->SetFocusControl(nullptr);
  EXPECT_TRUE(window->MoveFocus(true));
  EXPECT_EQ(window->GetFocusControl(), a);
}

TEST_F(WindowRouting, TabWaitsForAPendingLayout) {
  window->SetFocusControl(a);
  window->SetLayoutNeeded();
  // Emptying the region first shows that the paint found pending at the end was requested by
  // MoveFocus.
  ValidateRect(hwnd, nullptr);
  // The call reports success although the focus stays on a: it asks for a paint instead of walking
  // an outdated layout.
  EXPECT_TRUE(window->MoveFocus(true));
  EXPECT_EQ(window->GetFocusControl(), a);
  EXPECT_TRUE(GetUpdateRect(hwnd, nullptr, FALSE));
}

// A Tab that comes while a layout waits for the next paint arranges it and moves the focus at
// once: the characters typed right behind it, before any paint and with the clock standing
// still, reach the control the focus went to, none the one it left.
TEST_F(WindowRouting, ATabWithALayoutPendingMovesTheFocusAtOnce) {
  auto* c = Place(root, L"c", RECT{10, 100, 110, 150}, &log);
  ASSERT_TRUE(window->IsLayoutNeeded()) << "the new control waits for the paint to be arranged";
  window->SetFocusControl(b);
  // The key and the text are queued together and pumped once, so no test code runs between them.
  // Moving from b to c needs c arranged, which the Tab has to bring about itself.
  platform::testing::TypeKey(VK_TAB);
  platform::testing::TypeText(L"42");
  PumpMessages();
  EXPECT_EQ(window->GetFocusControl(), c);
  EXPECT_FALSE(window->IsLayoutNeeded());
  std::wstring typed;
  for (const ui::EventArgs& event : c->Of(ui::EventKind::Char)) {
    // Only the digits are of interest here, so a Tab character would be left out of the
    // comparison.
    if (event.wParam != '\t') typed += static_cast<wchar_t>(event.wParam);
  }
  EXPECT_EQ(typed, L"42");
  EXPECT_TRUE(a->Of(ui::EventKind::Char).empty());
  EXPECT_TRUE(b->Of(ui::EventKind::Char).empty());
}

// One control can play both roles, since wantsTab is read whenever the window asks whether Tab
// belongs to it.
class TabTaker : public LoggedControl, public ui::ITabKeyReceiver {
 public:
  bool ReceivesTabKey() const override { return wantsTab; }
  bool wantsTab = true;
};

TEST_F(WindowRouting, AControlThatTakesTabKeepsFocusAndGetsNoKeyEvent) {
  auto* edit = Place<TabTaker>(root, L"edit", RECT{10, 100, 110, 150}, &log);
  wintest::PaintNow(*window);
  window->SetFocusControl(edit);
  // Starting from true shows that the routing itself writes false.
  bool handled = true;
  EXPECT_EQ(window->RouteMessage(WM_KEYDOWN, VK_TAB, 0, handled), 0);
  EXPECT_FALSE(handled);
  EXPECT_EQ(window->GetFocusControl(), edit);
  EXPECT_TRUE(edit->Of(ui::EventKind::KeyDown).empty());

  edit->wantsTab = false;
  // Handled is false in both cases, so only the result tells them apart: 0 when the control keeps
  // the Tab, 1 when the focus moved. From edit, the last control, it goes round to a.
  EXPECT_EQ(window->RouteMessage(WM_KEYDOWN, VK_TAB, 0, handled), 1);
  EXPECT_FALSE(handled);
  EXPECT_EQ(window->GetFocusControl(), a);
}

// The Tab character that follows a Tab key is typed only where the key stayed: a control that
// the key moved the focus to does not get it (it would insert a tab into an edit that wants
// one), while a control that takes Tab itself does.
TEST_F(WindowRouting, TheCharacterOfATabThatMovedTheFocusIsNotTyped) {
  auto* edit = Place<TabTaker>(root, L"edit", RECT{10, 100, 110, 150}, &log);
  wintest::PaintNow(*window);
  // b does not take Tab, so the key moves the focus to edit, which does. The character of that
  // same key must then be dropped, although its new owner would accept one.
  window->SetFocusControl(b);
  platform::testing::TypeKey(VK_TAB);
  platform::testing::TypeText(L"x");
  PumpMessages();
  ASSERT_EQ(window->GetFocusControl(), edit);
  std::wstring typed;
  for (const ui::EventArgs& event : edit->Of(ui::EventKind::Char)) typed += static_cast<wchar_t>(event.wParam);
  EXPECT_EQ(typed, L"x");

  platform::testing::TypeKey(VK_TAB);
  PumpMessages();
  EXPECT_EQ(window->GetFocusControl(), edit);
  // The control keeps its earlier events, so the loop below reads the "x" again and the expected
  // text holds both characters.
  typed.clear();
  for (const ui::EventArgs& event : edit->Of(ui::EventKind::Char)) typed += static_cast<wchar_t>(event.wParam);
  EXPECT_EQ(typed, L"x\t");
}

TEST_F(WindowRouting, KeysGoToTheFocusAndTheReleaseToWhereThePressWent) {
  Click({20, 20});
  log.clear();
  platform::testing::PressKey('Q');
  PumpMessages();
  // Moving the focus between press and release separates the two targets: the release still
  // belongs to a, which saw the press, so that it is not left with a key down.
  window->SetFocusControl(b);
  // This drops the focus entries, leaving the key release as the only thing in the log.
  log.clear();
  platform::testing::ReleaseKey('Q');
  PumpMessages();
  EXPECT_EQ(log, (Log{"a:keyup"}));
  EXPECT_EQ(a->Of(ui::EventKind::KeyDown).at(0).keyChar, 'Q');
  // The key event carries the key 'Q', the character event the 'q' that results without Shift.
  EXPECT_EQ(a->Of(ui::EventKind::Char).at(0).keyChar, 'q');
  EXPECT_EQ(window->GetKeyDownControl(), nullptr);
  // A key event without a point of its own carries the last mouse point.
  EXPECT_EQ(a->Of(ui::EventKind::KeyUp).at(0).mousePoint.x, 20);
}

TEST_F(WindowRouting, TheTooltipShowsAfterItsDelayWithTheControlsText) {
  a->SetTooltipText(L"Open the settings");
  a->SetTooltipWidth(240);
  Move({20, 20});
  // After 160 ms the delay of 200 ms is not over. The next 64 ms bring it to 224 ms, and the hover
  // event and the tooltip appear.
  AdvanceAndPoll(clock, 160ms);
  PumpMessages();
  EXPECT_FALSE(platform::testing::ShownTooltipText().has_value());
  EXPECT_TRUE(Only({"hover"}).empty());

  AdvanceAndPoll(clock, 64ms);
  PumpMessages();
  EXPECT_EQ(Only({"hover"}), (Log{"a:hover"}));
  ASSERT_EQ(platform::testing::ShownTooltipText(), std::optional<std::wstring>(L"Open the settings"));
  const auto tooltips = platform::testing::Tooltips();
  ASSERT_EQ(tooltips.size(), 1u);
  EXPECT_EQ(tooltips[0].owner, hwnd);
  EXPECT_EQ(tooltips[0].initialDelay, 200);
  EXPECT_EQ(tooltips[0].maxWidth, 240);

  // Another control hides it; that control has no text to show.
  Move({220, 20});
  EXPECT_FALSE(platform::testing::ShownTooltipText().has_value());
  AdvanceAndPoll(clock, 224ms);
  PumpMessages();
  // The hover event comes for b too, after its own full delay. It is the missing text that keeps
  // the tooltip hidden.
  EXPECT_EQ(Only({"hover"}), (Log{"a:hover", "b:hover"}));
  EXPECT_FALSE(platform::testing::ShownTooltipText().has_value());
  // The count stays at one because the window goes on using the same tooltip.
  EXPECT_EQ(platform::testing::Tooltips().size(), 1u);
}

TEST_F(WindowRouting, TheWheelTurnsTheControlUnderTheMouse) {
  Move({220, 20});
  platform::testing::TurnWheel(-WHEEL_DELTA);
  PumpMessages();
  const auto wheels = b->Of(ui::EventKind::ScrollWheel);
  ASSERT_EQ(wheels.size(), 1u);
  // WPARAM is unsigned, so the cast brings back the negative turn.
  EXPECT_EQ(static_cast<int>(wheels[0].wParam), -WHEEL_DELTA);
  // The mouse position chooses the control, but the event itself carries (0, 0) and not (220, 20).
  EXPECT_EQ(wheels[0].mousePoint.x, 0);
  EXPECT_EQ(wheels[0].mousePoint.y, 0);
  EXPECT_TRUE(a->Of(ui::EventKind::ScrollWheel).empty());
}

TEST_F(WindowRouting, PenAndTouchPressLikeAButton) {
  // Lambdas without captures convert to plain function pointers, so both devices can run through
  // the same steps.
  const struct {
    const char* name;
    void (*down)(POINT);
    void (*move)(POINT);
    void (*up)(POINT);
  } inputs[] = {
      {"pen", [](POINT p) { platform::testing::PenDown(p, 768); }, [](POINT p) { platform::testing::PenMove(p, 768); },
       [](POINT p) { platform::testing::PenUp(p); }},
      {"touch", [](POINT p) { platform::testing::TouchDown(1, p, 768); },
       [](POINT p) { platform::testing::TouchMove(1, p, 768); }, [](POINT p) { platform::testing::TouchUp(1, p); }},
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.name);
    log.clear();
    a->activations = 0;
    // The checks below read the first event of a kind, which would otherwise be the pen's in the
    // touch pass.
    a->events.clear();
    input.down(Screen({20, 20}));
    PumpMessages();
    EXPECT_EQ(a->state, ui::ControlState::Pushed);
    EXPECT_EQ(window->GetPointerControl(), a);
    input.move(Screen({30, 25}));
    PumpMessages();
    input.up(Screen({30, 25}));
    PumpMessages();
    // "down" and "up" are in the filter to show that they are absent: the control is pressed and
    // activated by the pointer events alone.
    EXPECT_EQ(Only({"pointerdown", "pointermove", "pointerup", "down", "up"}),
              (Log{"a:pointerdown", "a:pointermove", "a:pointerup"}));
    // Pointer pressure runs from 0 to 1024, so 768 arrives as 768 / 1024 = 0.75.
    EXPECT_FLOAT_EQ(a->Of(ui::EventKind::PointerDown).at(0).pressure, 0.75f);
    EXPECT_EQ(a->Of(ui::EventKind::PointerMove).at(0).mousePoint.x, 30);
    EXPECT_EQ(a->activations, 1);
    EXPECT_EQ(a->state, ui::ControlState::Normal);
    EXPECT_EQ(window->GetPointerControl(), nullptr);
    EXPECT_EQ(window->GetFocusControl(), a);
  }
}

// Windows 7: no pointer functions, touch comes as WM_TOUCH.
class WindowTouchMessages : public WindowRouting {
 protected:
  // The window goes first, then the functions come back, and only then are they looked up again.
  // Reloading any earlier would keep them marked as missing for the tests that follow.
  void TearDown() override {
    WindowRouting::TearDown();
    missing_.reset();
    ui::ReloadSystemInputFunctionsForTesting();
  }

  // Made before the window so the platform sends it WM_TOUCH.
  std::unique_ptr<platform::testing::ScopedMissingFunctions> missing_ = [] {
    auto missing = std::make_unique<platform::testing::ScopedMissingFunctions>(
        std::vector<platform::testing::SystemFunctionName>{{"user32.dll", "GetPointerType"},
                                                           {"user32.dll", "GetPointerTouchInfo"},
                                                           {"user32.dll", "GetPointerPenInfo"}});
    // The lookup is repeated while the functions are hidden, so that the window made later in
    // SetUp finds none of them.
    ui::ReloadSystemInputFunctionsForTesting();
    return missing;
  }();
};

TEST_F(WindowTouchMessages, TouchDownMoveAndUpReachTheTouchedControl) {
  platform::testing::TouchDown(1, Screen({20, 20}));
  PumpMessages();
  EXPECT_EQ(window->GetTouchControl(), a);
  EXPECT_EQ(window->GetFocusControl(), a);
  EXPECT_EQ(GetCapture(), hwnd);
  platform::testing::TouchMove(1, Screen({20, 20}));  // the same point: nothing
  PumpMessages();
  platform::testing::TouchMove(1, Screen({40, 30}));
  PumpMessages();
  platform::testing::TouchUp(1, Screen({40, 30}));
  PumpMessages();
  // Only one move is listed, since the first TouchMove repeated the point of the touch down.
  EXPECT_EQ(Only({"touchdown", "touchmove", "touchup"}), (Log{"a:touchdown", "a:touchmove", "a:touchup"}));
  EXPECT_EQ(a->Of(ui::EventKind::TouchMove).at(0).mousePoint.x, 40);
  EXPECT_EQ(window->GetTouchControl(), nullptr);
  // Unlike the last mouse point after a leave, the last touch point is kept after the release.
  EXPECT_EQ(window->GetLastTouchPoint().x, 40);
  EXPECT_EQ(GetCapture(), nullptr);
}

class RecordingFilter : public ui::IUIMessageFilter {
 public:
  // The list belongs to the test and has to outlive the filter.
  RecordingFilter(UINT swallowed, std::vector<UINT>* seen) : swallowed_(swallowed), seen_(seen) {}
  LRESULT FilterMessage(UINT message, WPARAM, LPARAM, bool& handled) override {
    seen_->push_back(message);
    handled = message == swallowed_;
    // 9 is a value a test can recognise when it comes back out of RouteMessage.
    return handled ? 9 : 0;
  }

 private:
  UINT swallowed_;
  std::vector<UINT>* seen_;
};

TEST_F(WindowRouting, AFilterThatHandlesAClickKeepsItFromTheControls) {
  std::vector<UINT> first, second;
  // The second filter swallows only message 0, so in practice it just shows what gets past the
  // first.
  RecordingFilter swallowing(WM_LBUTTONDOWN, &first), watching(0, &second);
  window->AddMessageFilter(&swallowing);
  window->AddMessageFilter(&watching);
  Click({20, 20});
  EXPECT_TRUE(Only({"down"}).empty());
  EXPECT_EQ(window->GetPushedControl(), nullptr);
  EXPECT_NE(std::count(first.begin(), first.end(), WM_LBUTTONDOWN), 0);
  // Filters are asked in the order they were added, and a handled click stops there. The release
  // is not swallowed and reaches both.
  EXPECT_EQ(std::count(second.begin(), second.end(), WM_LBUTTONDOWN), 0);
  EXPECT_NE(std::count(second.begin(), second.end(), WM_LBUTTONUP), 0);
  bool handled = false;
  EXPECT_EQ(window->RouteMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20), handled), 9);
  EXPECT_TRUE(handled);
  // The filters live on this function's stack while the window lasts until TearDown, so they have
  // to come off its list before the test returns.
  window->RemoveMessageFilter(&swallowing);
  window->RemoveMessageFilter(&watching);
}

TEST_F(WindowRouting, AFilterThatHandlesMouseMovesDoesNotStopHover) {
  std::vector<UINT> first, second;
  RecordingFilter swallowing(WM_MOUSEMOVE, &first), watching(0, &second);
  window->AddMessageFilter(&swallowing);
  window->AddMessageFilter(&watching);
  Move({20, 20});
  EXPECT_EQ(Only({"enter"}), (Log{"a:enter"}));
  // A handled move is the exception to the rule for clicks: the second filter still sees it and
  // the control is still entered.
  EXPECT_NE(std::count(second.begin(), second.end(), WM_MOUSEMOVE), 0);
  window->RemoveMessageFilter(&swallowing);
  window->RemoveMessageFilter(&watching);
}

// A filter that takes itself off the list while it is asked.
class LeavingFilter : public ui::IUIMessageFilter {
 public:
  explicit LeavingFilter(ui::Window* window) : window_(window) {}
  // Taking itself off changes the list in the middle of the window's walk through it.
  LRESULT FilterMessage(UINT, WPARAM, LPARAM, bool&) override {
    window_->RemoveMessageFilter(this);
    return 0;
  }

 private:
  ui::Window* window_;
};

TEST_F(WindowRouting, AFilterMayLeaveWhileItIsAsked) {
  std::vector<UINT> seen;
  auto* leaving = new LeavingFilter(window.get());
  RecordingFilter watching(0, &seen);
  window->AddMessageFilter(leaving);
  window->AddMessageFilter(&watching);
  bool handled = false;
  window->RouteMessage(WM_USER, 0, 0, handled);
  // From here the filter is gone, so the next message would reach freed memory if the window still
  // kept its pointer.
  delete leaving;
  window->RouteMessage(WM_USER + 1, 0, 0, handled);
  // Both messages arrived once: the filter behind the leaving one was neither skipped nor asked
  // twice.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_USER + 1}));
  window->RemoveMessageFilter(&watching);
}

TEST_F(WindowRouting, SetCursorIsAnsweredOnlyInTheClientAreaOverAControl) {
  // Without this the root would count as the control under (150, 150), and no client area would be
  // empty.
  root->SetAcceptsMouse(false);
  a->cursorType = ui::kCursorHand;
  const struct {
    const char* what;
    POINT at;
    WORD hit;
    bool press;
    bool handled;
    const char* event;
  } cases[] = {
      {"non-client", {20, 20}, HTCAPTION, false, false, nullptr},
      {"empty client area", {150, 150}, HTCLIENT, false, false, nullptr},
      {"over a control", {20, 20}, HTCLIENT, false, true, "a:setcursor"},
      {"while a button is held", {220, 20}, HTCLIENT, true, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::testing::ResetCursor();
    Move(c.at);
    if (c.press) {
      platform::testing::PressButton();
      PumpMessages();
    }
    log.clear();
    // Starting from the opposite value means a call that leaves it untouched fails the check.
    bool handled = !c.handled;
    // The low word of lParam is the hit test code, the high word the mouse message that caused the
    // request.
    window->RouteMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(c.hit, WM_MOUSEMOVE), handled);
    EXPECT_EQ(handled, c.handled);
    // While a button is held the request counts as handled, but no control is asked for a cursor.
    EXPECT_EQ(Only({"setcursor"}), c.event ? Log{c.event} : Log{});
    if (c.event) {
      EXPECT_EQ(platform::testing::CurrentCursorName(), L"hand");
    }
    if (c.press) {
      platform::testing::ReleaseButton();
      PumpMessages();
    }
  }
}

TEST_F(WindowRouting, LosingTheFocusWhilePressedReleasesOnlyControlsThatAskForIt) {
  for (bool asks : {false, true}) {
    SCOPED_TRACE(asks);
    a->buttonUpOnKillFocus = asks;
    a->activations = 0;
    log.clear();
    Move({20, 20});
    platform::testing::PressButton();
    PumpMessages();
    // The loss of focus is routed by hand, which leaves the native focus and the simulated button
    // as they are.
    bool handled = true;
    window->RouteMessage(WM_KILLFOCUS, 0, 0, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(Only({"up"}), asks ? Log{"a:up"} : Log{});
    // A control that does not ask stays pressed, and the real release then activates it. One that
    // asks has already had its "up" without a click, so the later release finds nothing pressed.
    EXPECT_EQ(window->GetPushedControl(), asks ? nullptr : a);
    EXPECT_EQ(a->activations, 0);
    // A release the control still waited for is an ordinary click.
    platform::testing::ReleaseButton();
    PumpMessages();
    EXPECT_EQ(a->activations, asks ? 0 : 1);
  }
}

TEST_F(WindowRouting, ADoubleClickPressesWithoutTakingTheFocus) {
  bool handled = true;
  // The message is routed alone because a simulated double click would begin with an ordinary
  // click, and that would already take the focus.
  window->RouteMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 20), handled);
  EXPECT_FALSE(handled);
  EXPECT_EQ(Only(kButtonKinds), (Log{"a:dblclick"}));
  EXPECT_EQ(window->GetFocusControl(), nullptr);
  EXPECT_EQ(window->GetPushedControl(), a);
  // The release ends the press before the window is torn down.
  window->RouteMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 20), handled);
}

TEST_F(WindowRouting, SizingTellsTheFocusControlAndRelaysTheRoot) {
  window->SetFocusControl(b);
  log.clear();
  // SetWindowPos sends the size messages before it returns, so nothing has to be pumped before the
  // log is read.
  SetWindowPos(hwnd, nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Only({"windowsize"}), (Log{"b:windowsize"}));
  // The resize only marks the layout. The root reaches its new right edge of 600 in the paint that
  // follows.
  EXPECT_TRUE(window->IsLayoutNeeded());
  wintest::PaintNow(*window);
  EXPECT_EQ(root->GetPosition().right, 600);
}

TEST_F(WindowRouting, MaximisingAShadowedWindowDropsThePaddingAndTheRounding) {
  auto* shadow = new ui::Box;
  auto* content = new ui::Box;
  shadow->Add(content);
  // The shadow has to be attached before its padding is read two lines below.
  window->SetShadowAttached(true);
  window->Shadow().box = shadow;
  shadow->GetLayout()->SetPadding(window->GetShadowPadding(), false);
  window->SetRoot(shadow);
  content->SetBorderRound(SIZE{3, 3});

  ShowWindow(hwnd, SW_MAXIMIZE);
  PumpMessages();
  // A maximised window has no room around it for a shadow, so the padding of 14 falls to 0 on all
  // sides, both in the window's answer and in the box's layout.
  EXPECT_EQ(uitest::Values(window->GetShadowPadding()), (std::vector<LONG>{0, 0, 0, 0}));
  EXPECT_EQ(uitest::Values(shadow->GetLayout()->GetPadding()), (std::vector<LONG>{0, 0, 0, 0}));
  EXPECT_EQ(content->borderRound.cx, 0);

  ShowWindow(hwnd, SW_RESTORE);
  PumpMessages();
  EXPECT_EQ(uitest::Values(window->GetShadowPadding()), (std::vector<LONG>{14, 14, 14, 14}));
  EXPECT_EQ(uitest::Values(shadow->GetLayout()->GetPadding()), (std::vector<LONG>{14, 14, 14, 14}));
  // Restoring brings back the radius of 3 set above, so the window has to remember it while
  // maximised.
  EXPECT_EQ(content->borderRound.cx, 3);
  window->Shadow().box = nullptr;
}

// A child window that records what is reflected to it.
std::vector<UINT> g_childMessages;
LRESULT CALLBACK ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_childMessages.push_back(message);
  // 42 marks an answer that came from the child. The other messages need the default procedure,
  // without which the window could not even be created.
  if (message >= ui::kReflectedMessageBase) return 42;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(WindowRouting, ChildNotificationsAreReflectedToTheChild) {
  WNDCLASSEXW childClass = {};
  childClass.cbSize = sizeof(childClass);
  childClass.lpfnWndProc = &ChildProc;
  childClass.hInstance = GetModuleHandleW(nullptr);
  childClass.lpszClassName = L"UiCoreReflectedChild";
  RegisterClassExW(&childClass);
  HWND child = CreateWindowExW(0, L"UiCoreReflectedChild", L"", WS_CHILD, 0, 0, 10, 10, hwnd, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(child, nullptr);
  // Creating the child already sent it messages, which would spoil the exact list compared at the
  // end.
  g_childMessages.clear();

  bool handled = false;
  EXPECT_EQ(window->RouteMessage(WM_COMMAND, 5, reinterpret_cast<LPARAM>(child), handled), 42);
  EXPECT_TRUE(handled);
  EXPECT_EQ(window->RouteMessage(WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(child), handled), 42);
  EXPECT_TRUE(handled);
  // Without a child handle in lParam there is nobody to reflect to, so handled changes back to
  // false.
  window->RouteMessage(WM_COMMAND, 5, 0, handled);
  EXPECT_FALSE(handled);

  // A notification header: the notifying window comes first.
  struct {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
  } header = {child, 0, 0};
  EXPECT_EQ(window->RouteMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header), handled), 42);
  EXPECT_FALSE(handled);  // the previous procedure gets it too
  // A notification without a header is swallowed, and the child's list shows that nothing was
  // reflected for it.
  window->RouteMessage(WM_NOTIFY, 0, 0, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(g_childMessages, (std::vector<UINT>{ui::kReflectedMessageBase + WM_COMMAND,
                                                ui::kReflectedMessageBase + WM_CTLCOLORSTATIC,
                                                ui::kReflectedMessageBase + WM_NOTIFY}));
}

TEST_F(WindowRouting, RemovedControlsLiveUntilTheDeletionMessage) {
  // A weak pointer watches the control without keeping it alive.
  const std::weak_ptr<zbase::WeakFlag> alive = a->ShareWeakFlag();
  // Removal only schedules the deletion, so code still running inside the control's own event can
  // finish. Pumping the queue then carries it out.
  root->Remove(a);
  EXPECT_FALSE(alive.expired());
  PumpMessages();
  EXPECT_TRUE(alive.expired());
  a = nullptr;
}

TEST_F(WindowRouting, EraseBackgroundIsHandled) {
  bool handled = false;
  // Answering 1 tells the system that the background is dealt with, so it does not erase it before
  // the paint.
  EXPECT_EQ(window->RouteMessage(WM_ERASEBKGND, 0, 0, handled), 1);
  EXPECT_TRUE(handled);
}

TEST_F(WindowRouting, AClickThatDestroysTheWindowEndsTheRouting) {
  // This window deletes itself when its native window is destroyed, so it is held by a plain
  // pointer and not by a WindowPtr, which would delete it a second time.
  auto* doomed = new wintest::SelfDeletingWindow;
  // The place to the right of the fixture's window, which ends at x 500, keeps the click from
  // landing on the wrong one.
  HWND doomedHwnd = doomed->CreateNative(nullptr, L"", WS_POPUP, 0, false, RECT{600, 100, 800, 300});
  doomed->AttachNativeHandle(doomedHwnd);
  doomed->SetShadowAttached(false);
  auto* box = new ui::Box;
  doomed->SetRoot(box);
  auto* button = Place(box, L"close", RECT{0, 0, 50, 50});
  // The handler captures the handle by value, so it needs nothing from the window it destroys.
  button->AttachEvent(ui::EventKind::ButtonUp, [doomedHwnd](ui::EventArgs*) {
    // DestroyWindow finishes before it returns, so the routing that called this handler resumes
    // with the window gone and must not touch it or its controls again.
    DestroyWindow(doomedHwnd);
    return true;
  });
  doomed->Show(true, true);
  wintest::PaintNow(*doomed);
  platform::testing::Click(platform::testing::ScreenPoint(doomedHwnd, POINT{10, 10}));
  PumpMessages();
  EXPECT_FALSE(IsWindow(doomedHwnd));
}

}  // namespace
