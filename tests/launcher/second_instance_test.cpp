/*
 * Runs real launcher processes while an instance is already up, and checks what the later start
 * does to the earlier one's window. The fixture plays the running instance inside the test
 * process: a second start meets its semaphore and marked window, and the window's message log
 * shows what was sent. The tests wait for the second process to end before they read the log or
 * the window's state. The last test uses launcher processes on both sides.
 */
#include <windows.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/core/launcher_message.h"
#include "launcher/core/single_instance.h"
#include "platform/testing/blocked_threads.h"
#include "tests/launcher/launcher_process.h"
#include "tests/platform/window_helpers.h"
#include "tests/support/test_dirs.h"

namespace {

using launchertest::LauncherProcess;
using platformtest::LoggedMessage;

// This test process as the running instance: it holds the semaphore, and its main window
// (on a UI thread of its own) carries the mark, so that what a second start sends it can be
// read.
class RunningInstance : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ClaimSingleInstance());
    ui_ = std::make_unique<platformtest::PumpingThread>([this] {
      mainWindow_ = windows_.Create(WS_OVERLAPPEDWINDOW);
      SetPropW(mainWindow_, kLauncherWindowProperty, mainWindow_);
    });
  }
  void TearDown() override { ui_.reset(); }

  std::vector<LoggedMessage> ShowMainsReceived() {
    // A blocked UI thread has run out of messages to handle, so the log is read once posted
    // messages have arrived.
    EXPECT_TRUE(platform::testing::WaitUntilThreadBlocked(ui_->id()));
    std::vector<LoggedMessage> received;
    for (const LoggedMessage& entry : windows_.log()) {
      if (entry.window == mainWindow_ && entry.message == LauncherMessage::ShowMain) {
        received.push_back(entry);
      }
    }
    return received;
  }

  // Declared before `ui_`, so it is destroyed after the thread whose lambda uses it.
  platformtest::LoggingWindowClass windows_;
  std::unique_ptr<platformtest::PumpingThread> ui_;
  HWND mainWindow_ = nullptr;
};

TEST_F(RunningInstance, ASecondStartTellsAHiddenOneToShowItselfAndRaisesIt) {
  LauncherProcess second;
  ASSERT_TRUE(second.started());
  EXPECT_EQ(second.Wait(), 0);

  std::vector<LoggedMessage> received = ShowMainsReceived();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].wParam, 0u);
  EXPECT_EQ(received[0].lParam, 0);
  EXPECT_TRUE(IsWindowVisible(mainWindow_));
  EXPECT_EQ(GetForegroundWindow(), mainWindow_);
  EXPECT_FALSE(std::filesystem::exists(testsupport::WorkDir() + "/save"))
      << "the second instance ended before loading anything";
}

TEST_F(RunningInstance, ASecondStartOnlyRaisesAVisibleOne) {
  // A minimized window still counts as visible to IsWindowVisible, so no ShowMain is expected, yet
  // there is something to restore.
  ShowWindow(mainWindow_, SW_MINIMIZE);
  LauncherProcess second;
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_TRUE(ShowMainsReceived().empty());
  EXPECT_FALSE(IsIconic(mainWindow_));
  EXPECT_EQ(GetForegroundWindow(), mainWindow_);
}

TEST_F(RunningInstance, ToolVerbsLeaveItAlone) {
  LauncherProcess tool({"make_version", "2.0.1"});
  EXPECT_EQ(tool.Wait(), 0);
  EXPECT_TRUE(ShowMainsReceived().empty());
  EXPECT_FALSE(IsWindowVisible(mainWindow_));
}

TEST(TwoLaunchers, TheSecondBringsBackTheFirstWhichEndsWhenToldToExit) {
  LauncherProcess first;
  HWND firstWindow = launchertest::WaitForLauncherWindow();
  ASSERT_NE(firstWindow, nullptr);
  // Without this wait, the check for a hidden window below could pass before the window had ever
  // been shown.
  ASSERT_TRUE(launchertest::WaitForVisibility(firstWindow, true));

  PostMessageW(firstWindow, LauncherMessage::HideToTray, 0, 0);
  ASSERT_TRUE(launchertest::WaitForVisibility(firstWindow, false));
  LauncherProcess second;
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_TRUE(IsWindowVisible(firstWindow));
  EXPECT_EQ(GetForegroundWindow(), firstWindow);

  PostMessageW(firstWindow, LauncherMessage::ExitLauncher, 0, 0);
  // The first process must be gone before `next` starts, or `next` would act as a second instance
  // and open no window of its own.
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_FALSE(IsWindow(firstWindow));
  EXPECT_TRUE(std::filesystem::exists(testsupport::WorkDir() + "/save/Log.json"));

  LauncherProcess next;  // the semaphore went with the first process
  HWND nextWindow = launchertest::WaitForLauncherWindow();
  ASSERT_NE(nextWindow, nullptr);
  PostMessageW(nextWindow, LauncherMessage::ExitLauncher, 0, 0);
  EXPECT_EQ(next.Wait(), 0);
}

}  // namespace
