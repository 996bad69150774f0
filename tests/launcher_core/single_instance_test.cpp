/*
 * Checks what a further launcher start relies on: claiming the single-instance semaphore, and
 * finding and raising the window of the instance that already runs. The fixture plays that
 * instance on a pumping thread, while the test thread acts as the newcomer. A launcher window is
 * recognised by a property that holds the window's own handle.
 */
#include "launcher/core/single_instance.h"

#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "launcher/core/launcher_message.h"
#include "platform/testing/blocked_threads.h"
#include "tests/platform/window_helpers.h"

namespace {

using platformtest::LoggingWindowClass;
using platformtest::PumpingThread;

TEST(SingleInstance, OnlyTheFirstClaimHoldsTheSemaphore) {
  EXPECT_TRUE(ClaimSingleInstance());
  EXPECT_FALSE(ClaimSingleInstance());
  // Had the failed claim closed the first one's handle, the semaphore would have vanished with its
  // last handle and this claim would succeed.
  EXPECT_FALSE(ClaimSingleInstance()) << "the second claim closed its handle; the first keeps it";
}

// The running instance's main window on a UI thread of its own, marked as the launcher marks it,
// under a decoy whose property names another window.
class RunningInstance : public testing::Test {
 protected:
  void SetUp() override {
    ui_ = std::make_unique<PumpingThread>([this] {
      mainWindow_ = windows_.Create(WS_OVERLAPPEDWINDOW);
      SetPropW(mainWindow_, kLauncherWindowProperty, mainWindow_);
      // Created later and so placed above the main window: a search that stopped at the first
      // window carrying the property would pick this one.
      decoy_ = windows_.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
      SetPropW(decoy_, kLauncherWindowProperty, mainWindow_);
    });
  }
  // A thread's windows are destroyed when it ends, so this happens while their class and log still
  // exist.
  void TearDown() override { ui_.reset(); }

  // The messages the main window received, once its thread has handled what was posted.
  std::vector<UINT> ShowMainsReceived() {
    // A blocked thread has emptied its queue, so a posted message is in the log by now.
    EXPECT_TRUE(platform::testing::WaitUntilThreadBlocked(ui_->id()));
    std::vector<UINT> received;
    for (UINT message : windows_.MessagesOf(mainWindow_)) {
      if (message == LauncherMessage::ShowMain) received.push_back(message);
    }
    return received;
  }

  LoggingWindowClass windows_;
  std::unique_ptr<PumpingThread> ui_;
  HWND mainWindow_ = nullptr;
  HWND decoy_ = nullptr;
};

TEST_F(RunningInstance, AHiddenOneIsToldToShowItselfAndRaised) {
  ASSERT_FALSE(IsWindowVisible(mainWindow_));
  EXPECT_TRUE(RaiseRunningInstance());
  EXPECT_EQ(ShowMainsReceived(), std::vector<UINT>{LauncherMessage::ShowMain});
  for (const platformtest::LoggedMessage& entry : windows_.log()) {
    if (entry.message == LauncherMessage::ShowMain) {
      EXPECT_EQ(entry.wParam, 0u);
      EXPECT_EQ(entry.lParam, 0);
    }
  }
  EXPECT_TRUE(IsWindowVisible(mainWindow_));
  EXPECT_EQ(GetForegroundWindow(), mainWindow_);
}

TEST_F(RunningInstance, AVisibleOneIsOnlyRaisedAndAMinimisedOneRestored) {
  ShowWindow(mainWindow_, SW_MINIMIZE);
  // A minimised window still counts as visible, which is why no ShowMain is expected below.
  ASSERT_TRUE(IsWindowVisible(mainWindow_));
  EXPECT_TRUE(RaiseRunningInstance());
  EXPECT_TRUE(ShowMainsReceived().empty());
  EXPECT_FALSE(IsIconic(mainWindow_));
  EXPECT_EQ(GetForegroundWindow(), mainWindow_);
}

TEST_F(RunningInstance, NoMarkedWindowMeansNothingToRaise) {
  // The decoy's property still names the main window, but that must not be enough to find it.
  RemovePropW(mainWindow_, kLauncherWindowProperty);
  EXPECT_FALSE(RaiseRunningInstance());
  EXPECT_FALSE(IsWindowVisible(mainWindow_));
}

}  // namespace
