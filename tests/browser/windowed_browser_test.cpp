// A windowed browser against the scripted engine: the library makes the browser's child
// window in the parent at the asked place, the engine draws at the child's size, frames show
// in the parent's surface where the child is, the page follows the child's size, and the
// child and the browser end together; what the user does in the child reaches the page.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/testing/browser_engine.h"
#include "platform/testing/clock.h"
#include "platform/testing/user_input.h"
#include "tests/browser/browser_test_support.h"

namespace browsertest {
namespace {

using platform::testing::ScriptedBrowserEngine;

// Runs a windowed browser inside a parent window while a scripted engine takes the place of the
// real one. The fixture builds the engine, parent, handler, browser and child window in that
// order. The tests then work in two directions: they hand frames to the engine's events and read
// the parent's pixels back, or they act on the windows and read the text commands the engine
// received. Commands and page events arrive asynchronously, so the tests wait for them with a
// bound, and most direct window changes go through ui_.RunAndWait.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;

// The zeroed buffer makes a failed call give an empty name; a name over 63 characters would be
// cut.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

class WindowedBrowserTest : public BrowserTest {
 protected:
  void SetUp() override {
    // The engine has to be in place before the browser is made, or it would have no create command
    // to show.
    engine_ = std::make_unique<ScriptedBrowserEngine>(platform::testing::UseScriptedBrowserEngine());
    ASSERT_TRUE(StartLibrary());
    parent_ = MakeParentWindow(120, 80);
    handler_ = MakeHandler();
    // The last two numbers are the right and bottom edges, not a size: 50 - 10 by 50 - 20 gives
    // the 40x30 child that the create command reports.
    CreateWindowedBrowser(handler_, parent_, {10, 20, 50, 50});
    browser_ = WaitForBrowser(handler_);
    // A fatal failure here ends SetUp and keeps the test body from running, so the tests can use
    // browser_ unchecked.
    ASSERT_TRUE(browser_);
    child_ = browser_->GetHost()->GetWindowHandle();
  }

  RecordingDelegate& page() { return *delegates_[0]; }
  std::string View() { return std::to_string(browser_->GetIdentifier()); }
  // Sends one frame with its whole area marked as changed. It resizes nothing, so the caller
  // passes the child's present size.
  void Paint(int width, int height, uint32_t colour) {
    engine_->Events().Painted(browser_->GetIdentifier(), PET_VIEW, {{0, 0, width, height}},
                              Frame(width, height, colour));
  }
  // Waits (bounded) until `done` holds.
  bool Until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    for (;;) {
      // The condition is tested before the clock, so it gets at least one try, and one more after
      // a sleep that overran the deadline.
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::unique_ptr<ScriptedBrowserEngine> engine_;
  HWND parent_ = nullptr;
  CefRefPtr<zav_comp::BrowserHandler> handler_;
  CefRefPtr<CefBrowser> browser_;
  // A plain handle that keeps its value after the window is gone, so the closing tests ask
  // IsWindow instead of comparing with null.
  HWND child_ = nullptr;
};

TEST_F(WindowedBrowserTest, TheHostsWindowIsAChildOfTheParentAtTheAskedPlace) {
  ASSERT_TRUE(IsWindow(child_));
  EXPECT_EQ(ClassOf(child_), L"CefBrowserWindow");
  EXPECT_EQ(GetParent(child_), parent_);
  EXPECT_TRUE(GetWindowLongPtrW(child_, GWL_STYLE) & WS_CHILD);
  RECT place = {};
  GetWindowRect(child_, &place);
  // GetWindowRect answers in screen coordinates. The numbers put the parent's client corner at
  // 100,100: 100 + 10 = 110, 100 + 20 = 120, and 40x30 more gives 150,150.
  EXPECT_EQ(place.left, 110);
  EXPECT_EQ(place.top, 120);
  EXPECT_EQ(place.right, 150);
  EXPECT_EQ(place.bottom, 150);
  EXPECT_TRUE(engine_->WaitForCommand("create " + View() + " 40x30"));
}

TEST_F(WindowedBrowserTest, FramesShowInTheParentWhereTheChildIsAndNotInThePaintCallback) {
  Paint(40, 30, kRed);
  struct Probe {
    int x, y;
    bool red;
  };
  // Right and bottom edges are exclusive: the child covers x 10 to 49 and y 20 to 49. The last
  // four points lie one pixel outside each side in turn.
  const Probe probes[] = {{10, 20, true}, {49, 49, true}, {30, 35, true},
                          {9, 20, false}, {10, 19, false}, {50, 49, false}, {49, 50, false}};
  for (const Probe& probe : probes) {
    EXPECT_EQ(PresentedPixel(parent_, probe.x, probe.y) == kRed, probe.red) << probe.x << "," << probe.y;
  }
  EXPECT_TRUE(page().Named("paint").empty());
}

TEST_F(WindowedBrowserTest, ResizingTheChildResizesThePage) {
  struct Resize {
    const char* how;
    std::function<void(HWND)> resize;
    std::string command;
    int right, bottom;  // the child's corner in the parent
  };
  // Both ways keep the child's corner at 10,20, since SWP_NOMOVE ignores the zeros, so the far
  // corner is 10 + 60, 20 + 50 and then 10 + 70, 20 + 55.
  const Resize cases[] = {
      {"MoveWindow", [](HWND child) { MoveWindow(child, 10, 20, 60, 50, TRUE); }, " 60x50", 70, 70},
      {"SetWindowPos", [](HWND child) { SetWindowPos(child, nullptr, 0, 0, 70, 55, SWP_NOMOVE | SWP_NOZORDER); },
       " 70x55", 80, 75},
  };
  uint32_t colour = kGreen;
  for (const Resize& resize : cases) {
    SCOPED_TRACE(resize.how);
    ui_.RunAndWait([&] { resize.resize(child_); });
    // Painting waits for this command, so the frame comes after the engine has learned the new
    // size.
    ASSERT_TRUE(engine_->WaitForCommand("resize " + View() + resize.command));
    Paint(resize.right - 10, resize.bottom - 20, colour);
    EXPECT_EQ(PresentedPixel(parent_, resize.right - 1, resize.bottom - 1), colour);
    EXPECT_NE(PresentedPixel(parent_, resize.right, resize.bottom), colour);
    // Another colour for the second round, so the first frame's pixels cannot pass for the new
    // frame.
    colour = kRed;
  }
}

TEST_F(WindowedBrowserTest, ClosingTheBrowserDestroysTheChild) {
  ui_.RunAndWait([&] { handler_->CloseAllBrowser(); });
  ASSERT_TRUE(page().WaitFor("before-close"));
  // The window may outlast the before-close event, so its end is polled for, on the UI thread.
  EXPECT_TRUE(Until([&] {
    bool gone = false;
    ui_.RunAndWait([&] { gone = !IsWindow(child_); });
    return gone;
  }));
  EXPECT_TRUE(IsWindow(parent_));
}

TEST_F(WindowedBrowserTest, DestroyingTheParentClosesTheBrowser) {
  // Windows lets only the thread that created a window destroy it. Child windows go before
  // DestroyWindow returns, so the child is checked at once, while the browser's end is waited for.
  ui_.RunAndWait([&] { DestroyWindow(parent_); });
  EXPECT_FALSE(IsWindow(child_));
  EXPECT_TRUE(engine_->WaitForCommand("close " + View()));
  EXPECT_TRUE(page().WaitFor("before-close"));
  EXPECT_TRUE(Until([&] { return LiveBrowsers() == 0; }));
}

// The engine's input commands (mouse, wheel, keys, focus, capture), oldest first.
std::vector<std::string> InputCommands(const ScriptedBrowserEngine& engine) {
  std::vector<std::string> input;
  for (const std::string& command : engine.Commands()) {
    for (const char* kind : {"mouse-", "wheel ", "key ", "focus ", "capture-lost "}) {
      // rfind from position 0 matches only at the start. No kind is a prefix of another, so a
      // command is taken at most once.
      if (command.rfind(kind, 0) == 0) input.push_back(command);
    }
  }
  return input;
}

TEST_F(WindowedBrowserTest, WhatTheUserDoesInTheChildReachesThePage) {
  namespace user = platform::testing;
  // The steps expect exact flags, so a key or button still held from before would break them.
  user::ResetUserInput();
  const std::string v = View();
  auto at = [&](int x, int y) { return user::ScreenPoint(child_, POINT{x, y}); };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> commands;  // "V" stands for the view
  };
  constexpr uint32_t kShift = EVENTFLAG_SHIFT_DOWN, kLeftButton = EVENTFLAG_LEFT_MOUSE_BUTTON,
                     kRightButton = EVENTFLAG_RIGHT_MOUSE_BUTTON, kLeft = EVENTFLAG_IS_LEFT,
                     kKeyPad = EVENTFLAG_IS_KEY_PAD;
  auto flags = [](uint32_t value) { return std::to_string(value); };
  // The steps build on each other: pointer, focus and held buttons carry over. The wheel and
  // double click, for instance, happen at 20,12 because "back in" left the pointer there.
  const Step steps[] = {
      // Mouse points are the child's client coordinates.
      {"move in", [&] { user::MoveMouse(at(5, 7)); }, {"mouse-move V 5,7 0"}},
      {"press: the page takes the focus",
       [&] { user::PressButton(); },
       {"focus V 1", "mouse-click V 5,7 " + flags(kLeftButton) + " left down 1"}},
      {"drag out: the press holds the mouse", [&] { user::MoveMouse(at(-4, 60)); },
       {"mouse-move V -4,60 " + flags(kLeftButton)}},
      {"release outside: the pointer leaves the page", [&] { user::ReleaseButton(); },
       {"mouse-click V -4,60 0 left up 1", "mouse-move V -4,60 0 leave"}},
      {"back in", [&] { user::MoveMouse(at(20, 12)); }, {"mouse-move V 20,12 0"}},
      {"right click with Shift",
       [&] {
         // Modifiers show the state after each event: Shift's press carries the Shift flag and its
         // release does not, and the right button's flag is likewise gone on its release.
         user::PressKey(VK_SHIFT);
         user::PressButton(VK_RBUTTON);
         user::ReleaseButton(VK_RBUTTON);
         user::ReleaseKey(VK_SHIFT);
       },
       {"key V 0 16 " + flags(kShift | kLeft), "mouse-click V 20,12 " + flags(kShift | kRightButton) + " right down 1",
        "mouse-click V 20,12 " + flags(kShift) + " right up 1", "key V 2 16 " + flags(kLeft)}},
      // The wheel's point comes on the screen; the page gets it in its own.
      {"wheel towards the user", [&] { user::TurnWheel(-WHEEL_DELTA); }, {"wheel V 20,12 0 0,-120"}},
      {"double click",
       [&] {
         user::ManualClock clock;
         clock.Advance(std::chrono::seconds(1));  // no earlier click pairs with these
         user::PressButton();
         user::ReleaseButton();
         // 100 milliseconds is inside the double-click time, so the second press and release count
         // 2.
         clock.Advance(std::chrono::milliseconds(100));
         user::PressButton();
         user::ReleaseButton();
       },
       {"mouse-click V 20,12 " + flags(kLeftButton) + " left down 1", "mouse-click V 20,12 0 left up 1",
        "mouse-click V 20,12 " + flags(kLeftButton) + " left down 2", "mouse-click V 20,12 0 left up 2"}},
      // Keys as raw key down, the character, key up.
      {"type a", [&] { user::TypeText(L"a"); }, {"key V 0 65 0", "key V 3 97 0", "key V 2 65 0"}},
      {"type A", [&] { user::TypeText(L"A"); },
       {"key V 0 16 " + flags(kShift | kLeft), "key V 0 65 " + flags(kShift), "key V 3 65 " + flags(kShift),
        "key V 2 65 " + flags(kShift), "key V 2 16 " + flags(kLeft)}},
      {"the arrow keys' block is not the keypad", [&] { user::TypeKey(VK_DOWN); }, {"key V 0 40 0", "key V 2 40 0"}},
      {"the keypad", [&] { user::TypeKey(VK_NUMPAD0); },
       {"key V 0 96 " + flags(kKeyPad), "key V 2 96 " + flags(kKeyPad)}},
      {"focus elsewhere", [&] { ui_.RunAndWait([&] { SetFocus(parent_); }); }, {"focus V 0"}},
      {"keys then go elsewhere, the host's focus brings them back",
       [&] {
         // This key must leave no command: one that reached the page would stand before "focus V
         // 1" and fail the comparison.
         user::TypeKey(VK_DOWN);
         browser_->GetHost()->SetFocus(true);
       },
       {"focus V 1"}},
      {"leave", [&] { user::MoveMouse(user::ScreenPoint(parent_, POINT{100, 5})); }, {"mouse-move V 20,12 0 leave"}},
  };
  size_t seen = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::vector<std::string> expected;
    for (std::string command : step.commands) {
      // Replaces just the V between the spaces: for view 7, "key V 0 65 0" becomes "key 7 0 65 0".
      // Every expected command needs " V ", as a failed find plus 1 wraps to 0 and would overwrite
      // the first letter.
      command.replace(command.find(" V ") + 1, 1, v);
      expected.push_back(command);
    }
    step.act();
    // At least, not exactly, so that surplus commands end the wait too and show up in the
    // comparison below.
    ASSERT_TRUE(Until([&] { return InputCommands(*engine_).size() >= seen + expected.size(); }))
        << testing::PrintToString(InputCommands(*engine_));
    ui_.RunAndWait();  // nothing more is on its way
    const std::vector<std::string> input = InputCommands(*engine_);
    EXPECT_EQ(std::vector<std::string>(input.begin() + static_cast<long>(seen), input.end()), expected);
    // Counts what really came, not what was expected, so one step's mismatch does not shift the
    // steps after it.
    seen = input.size();
  }
}

TEST_F(WindowedBrowserTest, AWindowlessBrowserHasNoWindow) {
  // A second handler beside the fixture's, so the windowless browser is made while a windowed one
  // exists.
  CefRefPtr<zav_comp::BrowserHandler> windowless = MakeHandler();
  CreateBrowser(windowless);
  CefRefPtr<CefBrowser> browser = WaitForBrowser(windowless);
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->GetHost()->GetWindowHandle(), nullptr);
}

}  // namespace
}  // namespace browsertest
