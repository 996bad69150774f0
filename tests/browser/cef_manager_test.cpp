/*
 * Checks how the browser manager prepares the process, starts and stops the library, and ends the
 * UI loop. The first fixture works on the real environment variables and a "cef" folder in the
 * test's working folder. The second starts the library over a scripted engine and reads back the
 * settings, switches and cookie schemes. The third moves a manual clock in steps of 500 ms and
 * watches whether the UI thread is still registered. The manager is a single object shared by all
 * tests, so whatever a test changes in it has to be put back.
 */
#include "browser/cef_manager.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_app.h"
#include "platform/kernel/paths.h"
#include "platform/testing/browser_engine.h"
#include "platform/testing/clock.h"
#include "tests/base/loop_test_support.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"

namespace {

using browsertest::Variable;

// The program's PATH and ComSpec, put back after each test.
class BrowserFolder : public testing::Test {
 protected:
  void SetUp() override {
    path_ = Variable(L"PATH");
    comSpec_ = Variable(L"ComSpec");
    // Ends with a backslash because the manager appends "cef" directly to it.
    folder_ = platform::WindowsPathFromHost(testsupport::WorkDir()) + L"\\";
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"PATH", path_.c_str());
    // Variable() gives "<unset>" for a variable that does not exist. Passing null removes the
    // variable again, where writing that text back would create it.
    SetEnvironmentVariableW(L"ComSpec", comSpec_ == L"<unset>" ? nullptr : comSpec_.c_str());
  }

  std::wstring path_;
  std::wstring comSpec_;
  std::wstring folder_;  // the executable's folder as the manager is given it
};

TEST_F(BrowserFolder, GoesInFrontOfTheWholePath) {
  std::filesystem::create_directory(testsupport::WorkDir() + "/cef");
  // Longer than any fixed buffer: the old PATH must survive whole.
  const std::wstring longPath = L"Z:\\first;" + std::wstring(5000, L'p') + L";Z:\\last";
  SetEnvironmentVariableW(L"PATH", longPath.c_str());

  EXPECT_TRUE(zav_comp::CefManager::AddBrowserDirToPath(folder_));
  EXPECT_EQ(Variable(L"PATH"), folder_ + L"cef;" + longPath);
  EXPECT_EQ(Variable(L"ComSpec"), folder_ + L"cef\\dummy_cmd.exe");
}

TEST_F(BrowserFolder, WithoutItNothingChanges) {
  // A plain file of that name must not count as the folder. The second call finds nothing there at
  // all, and both leave PATH and ComSpec as SetUp read them.
  testsupport::WriteFileBytes(testsupport::WorkDir() + "/cef", "not a folder");
  EXPECT_FALSE(zav_comp::CefManager::AddBrowserDirToPath(folder_));
  std::filesystem::remove(testsupport::WorkDir() + "/cef");
  EXPECT_FALSE(zav_comp::CefManager::AddBrowserDirToPath(folder_));
  EXPECT_EQ(Variable(L"PATH"), path_);
  EXPECT_EQ(Variable(L"ComSpec"), comSpec_);
}

}  // namespace

namespace browsertest {
namespace {

using platform::testing::ScriptedBrowserEngine;

class CefManagerStart : public testing::Test {
 protected:
  // settings_ is a member because Initialize fills it in and the tests look at the result. It is
  // emptied first and its size set, as CEF expects of its settings structure.
  bool Initialize(const LibraryFolder& folder) {
    settings_ = {};
    settings_.size = sizeof settings_;
    return zav_comp::CefManager::Instance().Initialize(folder.executableFolder() + zav_comp::kBrowserDataFolderName,
                                                       settings_);
  }
  void TearDown() override {
    zav_comp::CefManager::Instance().Shutdown();
    // The manager leaves the library running when it believes that browsers are alive. It is then
    // ended here directly, so that the next test can start it afresh.
    if (platform::testing::BrowserLibraryRunning()) cef_shutdown();
  }

  CefSettings settings_;
};

TEST_F(CefManagerStart, WithoutTheLibraryFileTheLibraryNeverStarts) {
  ScriptedBrowserEngine engine = platform::testing::UseScriptedBrowserEngine();
  LibraryFolder folder(false);

  EXPECT_FALSE(Initialize(folder));
  EXPECT_FALSE(zav_comp::CefManager::Instance().initialized);
  // Sets this case apart from the next one: here the engine is not even tried, there it is tried
  // and fails.
  EXPECT_FALSE(engine.started());
}

TEST_F(CefManagerStart, AnEngineThatCannotRunMeansNoLibrary) {
  ScriptedBrowserEngine::Options options;
  options.failStart = true;
  ScriptedBrowserEngine engine = platform::testing::UseScriptedBrowserEngine(options);
  LibraryFolder folder;

  EXPECT_FALSE(Initialize(folder));
  EXPECT_FALSE(zav_comp::CefManager::Instance().initialized);
  EXPECT_FALSE(platform::testing::BrowserLibraryRunning());
}

TEST_F(CefManagerStart, StartsWithTheLaunchersSettingsAndSwitches) {
  ScriptedBrowserEngine engine = platform::testing::UseScriptedBrowserEngine();
  LibraryFolder folder;

  ASSERT_TRUE(Initialize(folder));
  EXPECT_TRUE(zav_comp::CefManager::Instance().initialized);
  EXPECT_TRUE(zav_comp::CefManager::Instance().windowless);
  EXPECT_TRUE(engine.started());
  EXPECT_TRUE(std::filesystem::is_directory(testsupport::WorkDir() + "/cef_temp"));
  const std::wstring data = folder.executableFolder() + L"cef_temp\\";
  EXPECT_EQ(settings_.cache_path.ToWString(), data + L"CefLocalStorage");
  EXPECT_EQ(settings_.log_file.ToWString(), data + L"cef.log");
  EXPECT_EQ(settings_.browser_subprocess_path.ToWString(), L".\\cef\\cef_helper.exe");
  EXPECT_EQ(settings_.multi_threaded_message_loop, 1);
  EXPECT_EQ(settings_.windowless_rendering_enabled, 1);
  EXPECT_EQ(settings_.no_sandbox, 1);
  EXPECT_EQ(settings_.single_process, 0);
  // The whole list is compared, so a switch added, dropped or moved shows up here.
  EXPECT_EQ(platform::testing::BrowserLibrarySwitches(),
            (std::vector<std::string>{"--ppapi-flash-version=20.0.0.228",
                                      "--ppapi-flash-path=PepperFlash\\pepflashplayer.dll", "--process-per-site",
                                      "--disable-gpu", "--disable-gpu-compositing", "--disable-surfaces",
                                      "--enable-begin-frame-scheduling"}));
  // The schemes may arrive only after Initialize has returned, so they are polled for a limited
  // time. The comparison after the loop fails if they never came.
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (platform::testing::BrowserCookieSchemes().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(platform::testing::BrowserCookieSchemes(), (std::vector<std::string>{"http", "https"}));

  zav_comp::CefManager::Instance().Shutdown();
  EXPECT_FALSE(zav_comp::CefManager::Instance().initialized);
  EXPECT_TRUE(engine.stopped());
}

TEST_F(CefManagerStart, TheLibraryIsNotShutDownUnderLiveBrowsers) {
  ScriptedBrowserEngine engine = platform::testing::UseScriptedBrowserEngine();
  LibraryFolder folder;
  ASSERT_TRUE(Initialize(folder));
  zav_comp::CefManager& manager = zav_comp::CefManager::Instance();
  manager.liveBrowserCount = 1;  // a browser that never reported its closing

  manager.Shutdown();

  // The manager counts itself as stopped although the library below it goes on; TearDown then ends
  // that library.
  EXPECT_FALSE(manager.initialized);
  EXPECT_TRUE(platform::testing::BrowserLibraryRunning());
  EXPECT_FALSE(engine.stopped());
  manager.liveBrowserCount = 0;
}

// The UI thread's loop ends once no browser lives, looking again every 500 ms.
class QuitWhenBrowsersClosed : public testing::Test {
 protected:
  void SetLiveBrowsers(int count) {
    // The count is changed on the UI thread, the one on which the repeated check runs.
    ui_.RunAndWait([count] { zav_comp::CefManager::Instance().liveBrowserCount = count; });
  }
  void Pass(std::chrono::milliseconds time) {
    // The first wait lets the loop set its timer before the clock moves, otherwise the step could
    // pass before there is a timer to fire. The second lets the check that fell due finish.
    basetest::WaitUntilIdle(ui_);
    clock_.Advance(time);
    basetest::WaitUntilIdle(ui_);
  }
  void TearDown() override { zav_comp::CefManager::Instance().liveBrowserCount = 0; }
  // The loop has ended once its thread gave up its identifier.
  bool LoopEnds() {
    // Measured with the real clock: the manual one stands still while this loop waits for the
    // thread to end.
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (ThreadRegistry::FindLoopProxy(kMainThreadId)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }

  // Declared before ui_, so the clock is in place before the thread starts and goes only after the
  // thread has ended.
  platform::testing::ManualClock clock_;
  testsupport::RegisteredThread ui_{kMainThreadId, zbase::MessageLoop::kUI};
};

TEST_F(QuitWhenBrowsersClosed, WaitsUntilTheLastBrowserHasClosed) {
  SetLiveBrowsers(2);
  ui_.RunAndWait([] { zav_comp::CefManager::Instance().QuitWhenBrowsersClosed(0); });
  for (int check = 0; check < 4; ++check) Pass(std::chrono::milliseconds(500));
  EXPECT_TRUE(ThreadRegistry::FindLoopProxy(kMainThreadId));
  SetLiveBrowsers(1);
  Pass(std::chrono::milliseconds(500));
  EXPECT_TRUE(ThreadRegistry::FindLoopProxy(kMainThreadId));

  SetLiveBrowsers(0);
  // Pass() is not used for the last step, since its second wait would be for a loop that is just
  // ending.
  basetest::WaitUntilIdle(ui_);
  clock_.Advance(std::chrono::milliseconds(500));
  EXPECT_TRUE(LoopEnds());
}

TEST_F(QuitWhenBrowsersClosed, GivesUpOnABrowserThatNeverCloses) {
  SetLiveBrowsers(1);
  ui_.RunAndWait([] { zav_comp::CefManager::Instance().QuitWhenBrowsersClosed(0); });
  // 19 checks make 9.5 seconds, and the loop still runs with one browser alive. The twentieth, at
  // 10 seconds, ends it although the count is still 1.
  for (int check = 0; check < 19; ++check) Pass(std::chrono::milliseconds(500));
  EXPECT_TRUE(ThreadRegistry::FindLoopProxy(kMainThreadId));

  basetest::WaitUntilIdle(ui_);
  clock_.Advance(std::chrono::milliseconds(500));
  EXPECT_TRUE(LoopEnds());
}

}  // namespace
}  // namespace browsertest
