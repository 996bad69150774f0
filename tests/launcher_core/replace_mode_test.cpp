#include <gtest/gtest.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/json_file.h"
#include "base/md5.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/replace_mode.h"
#include "platform/testing/blocked_threads.h"
#include "platform/testing/clock.h"
#include "platform/testing/files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::FileBytes;
using testsupport::WriteFileBytes;

std::string InstalledFont(const std::string& name) {
  return testsupport::SessionDir() + "/drive_c/Windows/Fonts/" + name;
}

// Waits (bounded) until the condition holds.
bool WaitUntil(const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::string Md5OfFile(const std::string& path) {
  std::string digest;
  int64_t size = 0;
  FileMatchesMd5(path, "", digest, size);
  return digest;
}

// What a launcher update leaves waiting in "update": a browser file and a font with their
// lists. The new executable is written by each test.
void LeaveFilesOfAnUpdate() {
  WriteFileBytes("update/cef_update.txt", R"(["cef\\locales\\en-US.pak"])");
  WriteFileBytes("update/cef/locales/en-US.pak", "new pack");
  WriteFileBytes("update/font_update.txt", R"(["LomaB.ttf"])");
  WriteFileBytes("update/LomaB.ttf", "new bold face");
}

void ExpectFilesOfTheUpdateInPlace() {
  EXPECT_EQ(FileBytes("cef/locales/en-US.pak"), "new pack");
  EXPECT_EQ(FileBytes(InstalledFont("LomaB.ttf")), "new bold face");
  EXPECT_EQ(FileBytes("LomaB.ttf"), "new bold face");
  EXPECT_FALSE(fs::exists("update/cef_update.txt"));
  EXPECT_FALSE(fs::exists("update/font_update.txt"));
}

// The replace run on a thread of its own, under a manual clock, while the launcher's
// executable is held as a running program holds it.
class ReplaceRunTest : public testing::Test {
 protected:
  ReplaceRunTest() {
    WriteFileBytes("launcher.exe", "old launcher");
    WriteFileBytes("update/launcher.exe", "new launcher");
    LeaveFilesOfAnUpdate();
    platform::testing::LockFile(L".\\launcher.exe");
  }
  ~ReplaceRunTest() override {
    platform::testing::UnlockFile(L".\\launcher.exe");
    if (run_.joinable()) run_.join();
  }

  void StartRun() {
    run_ = std::thread([this] {
      runThread_ = GetCurrentThreadId();
      ReplaceLauncherFiles(L".\\update\\launcher.exe", L".\\launcher.exe", L"");
      done_ = true;
    });
  }

  // Moves the clock on in steps of the run's poll interval, each once the run waits again.
  void AdvanceWhileRunWaits(std::chrono::milliseconds total) {
    for (auto moved = 0ms; moved < total && !done_; moved += std::chrono::milliseconds(kLauncherExitPollMs)) {
      ASSERT_TRUE(WaitUntil([this] { return done_ || (runThread_ && platform::testing::WaitUntilThreadBlocked(runThread_, 1ms)); }));
      clock_.Advance(std::chrono::milliseconds(kLauncherExitPollMs));
    }
  }

  platform::testing::ManualClock clock_;
  std::thread run_;
  std::atomic<DWORD> runThread_{0};
  std::atomic<bool> done_{false};
};

TEST_F(ReplaceRunTest, WaitsUntilTheLauncherHasLetGoOfItsExecutableThenPutsEverythingInPlace) {
  StartRun();
  AdvanceWhileRunWaits(std::chrono::milliseconds(kLauncherExitWaitMs) - 1s);
  EXPECT_FALSE(done_);
  EXPECT_TRUE(fs::exists("update/cef_update.txt"));  // nothing is touched while the launcher runs

  platform::testing::UnlockFile(L".\\launcher.exe");
  AdvanceWhileRunWaits(1s);
  run_.join();
  EXPECT_EQ(FileBytes("launcher.exe"), "new launcher");
  ExpectFilesOfTheUpdateInPlace();
}

TEST_F(ReplaceRunTest, GivesUpOnTheExecutableAfterItsTimeAndStillAppliesTheLists) {
  StartRun();
  AdvanceWhileRunWaits(std::chrono::milliseconds(kLauncherExitWaitMs) + 1s);
  run_.join();
  platform::testing::UnlockFile(L".\\launcher.exe");
  EXPECT_EQ(FileBytes("launcher.exe"), "old launcher");
  EXPECT_EQ(FileBytes("update/launcher.exe"), "new launcher");  // for the next update
  ExpectFilesOfTheUpdateInPlace();
}

TEST(ReplaceRun, WithoutANewExecutableAppliesTheListsAndStartsTheLauncher) {
  WriteFileBytes("launcher.exe", "#!/bin/sh\necho restarted > started.txt\n");
  chmod("launcher.exe", 0755);
  LeaveFilesOfAnUpdate();
  ReplaceLauncherFiles(L"", L"", L".\\launcher.exe");
  ExpectFilesOfTheUpdateInPlace();
  EXPECT_TRUE(WaitUntil([] { return FileBytes("started.txt") == "restarted\n"; }));
}

// A launcher that writes the arguments it was started with, each in brackets, to "started.txt".
void InstallRecordingLauncher() {
  WriteFileBytes("launcher.exe", "#!/bin/sh\nprintf '[%s]' \"$@\" >> started.txt\necho >> started.txt\n");
  chmod("launcher.exe", 0755);
}

std::string WaitForStart() {
  EXPECT_TRUE(WaitUntil([] { return FileBytes("started.txt").find('\n') != std::string::npos; }));
  return FileBytes("started.txt");
}

// A "launcher_temp.exe" left from an earlier hand-off may be another build: it is started only
// when this hand-off could copy the launcher over it.
TEST(RestartIntoReplaceMode, StartsTheTemporaryCopyOnlyWhenItCouldBeMade) {
  WriteFileBytes("launcher_temp.exe", "#!/bin/sh\necho stale >> started.txt\n");
  chmod("launcher_temp.exe", 0755);
  RestartIntoReplaceMode(L"", false);  // no "launcher.exe" to copy

  InstallRecordingLauncher();
  RestartIntoReplaceMode(L"", false);
  EXPECT_EQ(WaitForStart(), "[replace][][][]\n");
}

TEST(RestartIntoReplaceMode, TheRestartPromptHandsOverTheNewExecutableOnce) {
  InstallRecordingLauncher();
  LauncherData data;
  data.newLauncherExe = true;
  RestartAfterLauncherUpdate(data);
  EXPECT_EQ(WaitForStart(), "[replace][.\\update\\launcher.exe][.\\launcher.exe][.\\launcher.exe]\n");
  EXPECT_FALSE(data.newLauncherExe);
  EXPECT_TRUE(data.replaceModeStarted);  // the exit starts no second copy
}

// The whole self-update with real processes: the running launcher hands off at the restart
// prompt, the temporary copy waits for it to end, puts the new executable, the browser file and
// the font in place, starts the new launcher and deletes itself.
class SelfUpdateTest : public testing::TestWithParam<bool> {};

TEST_P(SelfUpdateTest, TheNewLauncherRunsWithTheUpdatesFilesInPlace) {
  const bool launcherOutlivesTheHandOff = GetParam();
  const std::string peer = FileBytes(testsupport::BinDir() + "/launcher_peer");
  ASSERT_FALSE(peer.empty());
  WriteFileBytes("launcher.exe", peer + "old build");
  WriteFileBytes("update/launcher.exe", peer + "new build");
  chmod("launcher.exe", 0755);
  chmod("update/launcher.exe", 0755);
  const std::string newBuild = Md5OfFile("update/launcher.exe");
  LeaveFilesOfAnUpdate();
  WriteFileBytes(InstalledFont("LomaB.ttf"), "old bold face");

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION launcher = {};
  std::wstring commandLine = launcherOutlivesTheHandOff ? L".\\launcher.exe hand-off ph" : L".\\launcher.exe hand-off p";
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &launcher));
  CloseHandle(launcher.hThread);
  if (launcherOutlivesTheHandOff) {
    ASSERT_TRUE(WaitUntil([] { return fs::exists("launcher_temp.exe"); }));
    EXPECT_NE(WaitForSingleObject(launcher.hProcess, 0), WAIT_OBJECT_0);
    EXPECT_EQ(FileBytes("launcher.exe"), peer + "old build");  // still running: not replaced
    WriteFileBytes("exit-now", "");
  }
  EXPECT_EQ(WaitForSingleObject(launcher.hProcess, 60000), WAIT_OBJECT_0);
  CloseHandle(launcher.hProcess);

  EXPECT_EQ(WaitForStart(), newBuild + "\n");
  EXPECT_TRUE(WaitUntil([] { return !fs::exists("launcher_temp.exe"); }));
  EXPECT_EQ(Md5OfFile("launcher.exe"), newBuild);
  ExpectFilesOfTheUpdateInPlace();
}

INSTANTIATE_TEST_SUITE_P(LauncherEndsAtOnceOrLater, SelfUpdateTest, testing::Bool());

}  // namespace
