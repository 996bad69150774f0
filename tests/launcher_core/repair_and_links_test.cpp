/*
 * Checks two LauncherData actions with effects outside the model: a repair, which deletes files
 * and starts a check, and the opening of theme links through the shell. Thread identity matters in
 * both, so the tests register threads under the launcher's ids and run work on them with
 * RunAndWait. The outcome is read from the file system, from a hook that records check stages, and
 * from the recorded shell executions.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/core/launcher_data.h"
#include "platform/testing/shell.h"
#include "tests/launcher_core/message_windows.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_state.h"
#include "tests/support/registered_thread.h"
#include "tests/support/test_dirs.h"

namespace {

using platform::testing::ShellExecution;
using platform::testing::ShellExecutions;
using testsupport::RegisteredThread;

TEST(RepairGame, RemovesWhatADamagedInstallMaySpoilAndStartsAGameCheck) {
  LauncherData model;
  testsupport::StateJournal states;
  std::vector<int32_t> checks;
  ModelHooks hooks;
  // Stands in for the real check: it notes the requested stage and returns a recorded state.
  hooks.makePrepareState = [&](int32_t stage) {
    checks.push_back(stage);
    return testsupport::MakeState(states, "prepare", 1, stage);
  };
  model.SetHooks(hooks);
  model.LoadAll();  // the file aliases
  // Set after LoadAll, so that loading the stored settings cannot replace the path.
  model.ChangeSettings([](EnvConfig& settings) { settings.gamePath = L"game"; });
  const std::string alias = "game/ZEPH_Data/Resources/unity default resources";
  const std::string original = "game/ZEPH_Data/Resources/unity_default_resources";
  for (const std::string& file : {alias, original, std::string("game/version_map.txt"), std::string("game/a.pak"),
                                  std::string("profile/.qarpc/cache/x"), std::string("profile/keep")}) {
    testsupport::WriteFileBytes(file, "x");
  }
  // The host's absolute path starts with a slash, so "/work/profile" becomes "Z:/work/profile", a
  // Windows path to the same folder.
  const std::wstring profile = L"Z:" + std::filesystem::absolute("profile").wstring();
  ASSERT_TRUE(SetEnvironmentVariableW(L"USERPROFILE", profile.c_str()));
  model.enterGameAfterCheck = true;

  // Declared after the model and so destroyed before it, which keeps the model alive for as long
  // as the thread can use it.
  RegisteredThread worker(kMiscThreadId, zbase::MessageLoop::kDefault);
  model.RepairGame();
  worker.RunAndWait();
  // A null value deletes the variable, so later code in this process does not see the test's
  // profile.
  SetEnvironmentVariableW(L"USERPROFILE", nullptr);

  EXPECT_FALSE(std::filesystem::exists(alias));
  EXPECT_FALSE(std::filesystem::exists("game/version_map.txt"));
  EXPECT_FALSE(std::filesystem::exists("profile/.qarpc"));
  EXPECT_TRUE(std::filesystem::exists(original));
  EXPECT_TRUE(std::filesystem::exists("game/a.pak"));
  EXPECT_TRUE(std::filesystem::exists("profile/keep"));
  EXPECT_EQ(checks, std::vector<int32_t>{kGameStage});
  EXPECT_FALSE(model.enterGameAfterCheck) << "a repair only checks";
  worker.RunAndWait([&] { model.ResetUpdateState(); });
}

// The theme's links and a main window on the UI thread.
class OpenUrlTest : public testing::Test {
 protected:
  void SetUp() override {
    ui_.RunAndWait([this] {
      mainWindow_ = windows_.Create();
      model_.SetMainWindow(mainWindow_);
      // The first two are web links, one with its scheme in upper case. The others must be
      // refused: two foreign schemes, a leading space and a scheme with nothing behind it.
      model_.namedLinks = {
          {"Privacy", "https://127.0.0.1/privacy"}, {"Forum_fb", "HTTP://127.0.0.1/fb"},
          {"Local", "file:///etc/passwd"},          {"Script", "javascript:alert(1)"},
          {"Blank", " https://127.0.0.1/"},         {"Bare", "https://"},
      };
    });
  }
  void TearDown() override {
    // Windows lets only the thread that created a window destroy it.
    ui_.RunAndWait([this] { DestroyWindow(mainWindow_); });
  }

  void OpenOnUiThread(const std::string& name) {
    ui_.RunAndWait([&] { model_.OpenUrl(name); });
  }

  launchertest::MessageWindows windows_;
  LauncherData model_;
  RegisteredThread ui_{kMainThreadId, zbase::MessageLoop::kUI};
  HWND mainWindow_ = nullptr;
};

TEST_F(OpenUrlTest, OnlyWebLinksOfTheThemeAreOpenedAndOnlyFromTheUiThread) {
  for (const char* name : {"Privacy", "Forum_fb", "Local", "Script", "Blank", "Bare", "Missing", ""}) {
    OpenOnUiThread(name);
  }
  // "Privacy" opened from the UI thread above, so only the calling thread can make this call fail;
  // a success would show as a third execution.
  model_.OpenUrl("Privacy");  // not the UI thread
  EXPECT_EQ(ShellExecutions(),
            (std::vector<ShellExecution>{{mainWindow_, L"open", L"https://127.0.0.1/privacy", L"", L"", SW_SHOW},
                                         {mainWindow_, L"open", L"HTTP://127.0.0.1/fb", L"", L"", SW_SHOW}}));
}

TEST_F(OpenUrlTest, NothingIsOpenedOnceTheMainWindowHasClosed) {
  // Only the model forgets the window; the fixture keeps its handle and destroys it in TearDown.
  ui_.RunAndWait([this] { model_.SetMainWindow(nullptr); });
  OpenOnUiThread("Privacy");
  EXPECT_TRUE(ShellExecutions().empty());
}

}  // namespace
