/*
 * Checks how a request to show or hide the touch keyboard turns into one action after a short
 * delay: a toggle, a close, a program start or nothing. Each test first sets up a simulated
 * keyboard and system state, then calls the manager and moves a manual clock past the delay, since
 * nothing is expected to happen at the call itself. The outcome is read from the simulated
 * keyboard's toggle count and visibility, or from the recorded shell executions. The Windows
 * version and the environment variable are process-wide, so the fixture resets them after each
 * test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/testing/clock.h"
#include "platform/testing/shell.h"
#include "platform/testing/touch_keyboard.h"
#include "platform/testing/user_input.h"
#include "platform/testing/version.h"
#include "tests/ui_core/ui_test_support.h"
#include "ui/controls/on_screen_keyboard_manager.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::ScopedTouchKeyboard;

class OnScreenKeyboardTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::testing::ResetWindowsVersion();
    SetEnvironmentVariableW(ui::kKeyboardProgramVariable, nullptr);
  }

  // Goes forward in steps of 5 ms with a poll between them, so that a timer falling due part of
  // the way gets its turn. The tests pass 20 ms, which has to stay longer than the manager's
  // delay.
  void Advance(std::chrono::milliseconds total) { uitest::AdvanceAndPoll(clock_, total, 5ms); }

  platform::testing::ManualClock clock_;
};

TEST_F(OnScreenKeyboardTest, ShowTogglesAHiddenOrDisabledKeyboardAfterTheDelay) {
  struct Case {
    const char* name;
    bool visible;
    bool enabled;
  } cases[] = {{"hidden", false, true}, {"visible but disabled", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scope for each case starts the toggle count again, which the expectation of zero below
    // depends on.
    ScopedTouchKeyboard keyboard(true);
    ScopedTouchKeyboard::ShowKeyboardWindow(c.visible, c.enabled);
    ui::OnScreenKeyboardManager manager;
    manager.ShowKeyboard(true);
    EXPECT_EQ(ScopedTouchKeyboard::Toggles(), 0) << "nothing before the delay";
    Advance(20ms);
    EXPECT_EQ(ScopedTouchKeyboard::Toggles(), 1);
    EXPECT_TRUE(ScopedTouchKeyboard::KeyboardShown());
  }
}

TEST_F(OnScreenKeyboardTest, HideClosesAShownKeyboard) {
  ScopedTouchKeyboard keyboard(true);
  ScopedTouchKeyboard::ShowKeyboardWindow(true, true);
  ui::OnScreenKeyboardManager manager;
  manager.ShowKeyboard(false);
  Advance(20ms);
  // Closing goes through the message queue, so the clock alone is not enough. The expectation
  // after the wait still fails if the keyboard never closes.
  uitest::PumpUntil([] { return !ScopedTouchKeyboard::KeyboardShown(); });
  EXPECT_FALSE(ScopedTouchKeyboard::KeyboardShown());
  EXPECT_EQ(ScopedTouchKeyboard::Toggles(), 0) << "closed by its system command, not toggled";
}

TEST_F(OnScreenKeyboardTest, HideThenShowWithinTheDelayLeavesAShownKeyboardShown) {
  ScopedTouchKeyboard keyboard(true);
  ScopedTouchKeyboard::ShowKeyboardWindow(true, true);
  ui::OnScreenKeyboardManager manager;
  manager.ShowKeyboard(false);
  // The later request replaces the waiting one. As the keyboard is already shown, the remaining
  // request has nothing to do; acting on both would close it or toggle it.
  manager.ShowKeyboard(true);
  Advance(20ms);
  platform::testing::PumpMessages();
  EXPECT_TRUE(ScopedTouchKeyboard::KeyboardShown());
  EXPECT_EQ(ScopedTouchKeyboard::Toggles(), 0);
}

TEST_F(OnScreenKeyboardTest, WithoutTheInvocationObjectTheProgramIsStarted) {
  struct Case {
    const char* name;
    const wchar_t* variable;
    std::wstring program;
  } cases[] = {
      {"from the variable", L"D:\\Common", L"D:\\Common\\microsoft shared\\ink\\TabTip.exe"},
      {"the fixed path", nullptr, L"C:\\\\Program Files\\Common Files\\microsoft shared\\ink\\TabTip.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null value removes the variable from the environment, which is how the second case reaches
    // the fixed path.
    SetEnvironmentVariableW(ui::kKeyboardProgramVariable, c.variable);
    ScopedTouchKeyboard keyboard(false);
    // The executions recorded by earlier cases stay in the list, so the test compares with the
    // count taken here. The assertion on the size also protects the calls to back() below.
    const size_t before = platform::testing::ShellExecutions().size();
    ui::OnScreenKeyboardManager manager;
    manager.ShowKeyboard(true);
    Advance(20ms);
    const auto executions = platform::testing::ShellExecutions();
    ASSERT_EQ(executions.size(), before + 1);
    EXPECT_EQ(executions.back().verb, L"open");
    EXPECT_EQ(executions.back().file, c.program);
    EXPECT_EQ(executions.back().showCommand, SW_SHOWDEFAULT);
  }
}

TEST_F(OnScreenKeyboardTest, BeforeWindows8NothingHappens) {
  // Version 6.1 is Windows 7. The keyboard object is present all the same, so the version alone
  // must stop the request, and the manager does not even remember it as wanted.
  platform::testing::SetWindowsVersion(6, 1);
  ScopedTouchKeyboard keyboard(true);
  ui::OnScreenKeyboardManager manager;
  manager.ShowKeyboard(true);
  Advance(20ms);
  EXPECT_FALSE(manager.WantedVisible());
  EXPECT_EQ(ScopedTouchKeyboard::Toggles(), 0);
  EXPECT_FALSE(ScopedTouchKeyboard::KeyboardShown());
}

}  // namespace
