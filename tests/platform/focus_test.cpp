/*
 * Checks which window is active, has the focus or holds the mouse capture, and the order in which
 * windows are told of changes. LoggingWindowClass records the messages its windows receive;
 * FocusSequence reduces that log to the focus-related ones, so a test can compare one exact list.
 * Activation, focus and capture belong to the thread, so windows left over from one test would
 * disturb the next, and the tests destroy those they create.
 */
#include <windows.h>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/user_input.h"
#include "tests/platform/window_helpers.h"

namespace {

using platformtest::LoggingWindowClass;
using Sequence = std::vector<std::pair<HWND, UINT>>;

// Other messages are left out of the comparison, so painting or moving does not affect the
// expected lists.
const std::vector<UINT> kFocusMessages = {WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS,
                                          WM_CAPTURECHANGED, WM_CANCELMODE, WM_ENABLE};

// What the windows received of the focus messages, in order.
Sequence FocusSequence(const LoggingWindowClass& windows) {
  Sequence sequence;
  for (const auto& entry : windows.log()) {
    for (UINT kept : kFocusMessages) {
      if (entry.message == kept) sequence.push_back({entry.window, entry.message});
    }
  }
  return sequence;
}

// Two top-level windows of the test's thread, the first with a child; the second is active.
class FocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    first = windows.CreateAt({0, 0, 200, 200}, WS_POPUP | WS_VISIBLE);
    child = windows.CreateAt({10, 10, 50, 50}, WS_CHILD | WS_VISIBLE, 0, first);
    // Created last and visible, so it takes the activation from the first window.
    second = windows.CreateAt({300, 0, 500, 200}, WS_POPUP | WS_VISIBLE);
    // Drops the messages of creation, so that the log holds only what the test causes.
    windows.ClearLog();
  }
  void TearDown() override {
    // Destroying the parent destroys the child with it.
    DestroyWindow(first);
    DestroyWindow(second);
  }

  LoggingWindowClass windows;
  HWND first = nullptr;
  HWND child = nullptr;
  HWND second = nullptr;
};

TEST_F(FocusTest, MovingTheFocusActivatesItsWindowAndSendsKillBeforeSet) {
  ASSERT_EQ(GetActiveWindow(), second);
  ASSERT_EQ(GetFocus(), second);
  // The activation moves before the focus. Activating the first window gives it the focus for a
  // moment, and only then does the focus go on to the child, so the child's WM_SETFOCUS names the
  // first window and not the second.
  SetFocus(child);
  EXPECT_EQ(FocusSequence(windows), (Sequence{
                                        {second, WM_NCACTIVATE},
                                        {second, WM_ACTIVATE},
                                        {first, WM_NCACTIVATE},
                                        {first, WM_ACTIVATE},
                                        {second, WM_KILLFOCUS},
                                        {first, WM_SETFOCUS},
                                        {first, WM_KILLFOCUS},
                                        {child, WM_SETFOCUS},
                                    }));
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(GetFocus(), child);
  auto setFocus = windows.Last(child, WM_SETFOCUS);
  EXPECT_EQ(setFocus->wParam, reinterpret_cast<WPARAM>(first)) << "the window that lost it";
  auto deactivated = windows.Last(second, WM_ACTIVATE);
  // The high word of wParam carries the minimised state, so only the low word is compared.
  EXPECT_EQ(LOWORD(deactivated->wParam), WA_INACTIVE);
  EXPECT_EQ(deactivated->lParam, reinterpret_cast<LPARAM>(first));

  windows.ClearLog();
  EXPECT_EQ(SetFocus(nullptr), child);
  EXPECT_EQ(FocusSequence(windows), (Sequence{{child, WM_KILLFOCUS}}));
  EXPECT_EQ(GetActiveWindow(), first) << "the window stays active without a focus";
}

TEST_F(FocusTest, DisablingAWindowTakesTheFocusAndCaptureFromItAndItsChildren) {
  SetFocus(child);
  SetCapture(first);
  windows.ClearLog();
  // EnableWindow returns whether the window was disabled before, so FALSE is the expected result
  // for an enabled one. The capture and the focus are taken away before WM_ENABLE arrives.
  EXPECT_FALSE(EnableWindow(first, FALSE));
  EXPECT_EQ(FocusSequence(windows), (Sequence{
                                        {first, WM_CANCELMODE},
                                        {first, WM_CAPTURECHANGED},
                                        {child, WM_KILLFOCUS},
                                        {first, WM_ENABLE},
                                    }));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SetFocus(child), nullptr) << "a window inside a disabled one takes no focus";
  EXPECT_EQ(GetFocus(), nullptr);
  EnableWindow(first, TRUE);
  SetFocus(child);
  EXPECT_EQ(GetFocus(), child);
}

TEST_F(FocusTest, TheCaptureGoesToOneWindowAndTheOneThatLosesItIsTold) {
  EXPECT_EQ(SetCapture(child), nullptr);
  EXPECT_EQ(GetCapture(), child);
  EXPECT_EQ(SetCapture(second), child);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(FocusSequence(windows), (Sequence{
                                        {child, WM_CAPTURECHANGED},
                                        {second, WM_CAPTURECHANGED},
                                    }));
  // lParam names the window that takes the capture over; after ReleaseCapture there is none, so it
  // is 0.
  EXPECT_EQ(windows.Last(child, WM_CAPTURECHANGED)->lParam, reinterpret_cast<LPARAM>(second));
  EXPECT_EQ(windows.Last(second, WM_CAPTURECHANGED)->lParam, 0);
}

TEST(Activation, HidingOrDestroyingTheActiveWindowActivatesItsOwner) {
  struct Case {
    const char* name;
    bool destroy;
  };
  for (Case c : {Case{"hide", false}, Case{"destroy", true}}) {
    LoggingWindowClass windows;
    HWND owner = windows.CreateAt({0, 0, 200, 200}, WS_POPUP | WS_VISIBLE);
    // Created after the owner, so it lies above it. Once the popup goes, choosing simply the next
    // window from the top would activate this one.
    HWND other = windows.CreateAt({0, 0, 200, 200}, WS_POPUP | WS_VISIBLE);
    HWND popup = windows.CreateAt({0, 0, 50, 50}, WS_POPUP | WS_VISIBLE, 0, owner);
    ASSERT_EQ(GetActiveWindow(), popup);
    EXPECT_EQ(GetLastActivePopup(owner), popup);
    if (c.destroy) {
      DestroyWindow(popup);
    } else {
      ShowWindow(popup, SW_HIDE);
    }
    EXPECT_EQ(GetActiveWindow(), owner) << c.name << ": not the window above it";
    EXPECT_EQ(GetFocus(), owner) << c.name;
    // The owner has no owner of its own, so the activation now falls to the remaining window.
    DestroyWindow(owner);
    EXPECT_EQ(GetActiveWindow(), other) << c.name;
    DestroyWindow(other);
    EXPECT_EQ(GetActiveWindow(), nullptr) << c.name;
    EXPECT_EQ(GetFocus(), nullptr) << c.name;
  }
}

TEST(Activation, AWindowThatRefusesToLookInactiveStaysActive) {
  LoggingWindowClass windows;
  HWND stubborn = windows.CreateAt({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
  // Created hidden, so that it does not try to become active before the handler is in place.
  HWND other = windows.CreateAt({0, 0, 100, 100}, WS_POPUP);
  windows.SetHandler([&](HWND window, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    // wParam is 0 when a window is to look inactive, and answering FALSE to that refuses the
    // change.
    if (window == stubborn && message == WM_NCACTIVATE && !wParam) return FALSE;
    return std::nullopt;
  });
  ShowWindow(other, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), stubborn);
  DestroyWindow(other);
  DestroyWindow(stubborn);
}

TEST(Activation, ForegroundWindowsOfAnotherThreadAreActivatedThere) {
  LoggingWindowClass windows;
  HWND window = nullptr;
  platformtest::PumpingThread thread([&] { window = windows.CreateAt({0, 0, 50, 50}, WS_POPUP); });
  // SW_SHOWNA shows the window without activating it, which leaves the thread with no active
  // window for the next check.
  ShowWindow(window, SW_SHOWNA);
  EXPECT_EQ(platform::testing::ActiveWindowOf(thread.id()), nullptr);
  // The call comes from this thread, but active window and focus change in the thread that owns
  // the window. Only the foreground window is shared by all threads.
  EXPECT_TRUE(SetForegroundWindow(window));
  EXPECT_EQ(platform::testing::ActiveWindowOf(thread.id()), window);
  EXPECT_EQ(platform::testing::FocusWindowOf(thread.id()), window);
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(GetActiveWindow(), nullptr) << "the test's own thread has no active window";
}

}  // namespace
