/*
 * Runs the process entry with given command lines and checks which way each one takes. A tool verb
 * with the right number of arguments calls its hook and returns; otherwise a start claims the
 * single instance, starts the browser platform and runs the UI thread until it quits. The hooks
 * write to a journal that shows what ran and in which order. The tests call ClaimSingleInstance
 * themselves, either to play an instance that is already running or to find out whether the entry
 * took the claim.
 */
#include "launcher/core/process_entry.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/core/launcher_data.h"
#include "launcher/core/single_instance.h"
#include "platform/kernel/text.h"

namespace {

// The entry with hooks that note what they were asked to do; the main window closes itself
// as soon as it exists, so a normal start runs through to its end.
class ProcessEntry : public testing::Test {
 protected:
  ProcessEntry() {
    hooks_.makeLauncherVersionMap = [this](const std::wstring& version) {
      Note("make_version " + platform::Utf8FromWide(version));
    };
    hooks_.makeDependenceVersionMap = [this](const std::wstring& version) {
      Note("make_dependence_version " + platform::Utf8FromWide(version));
    };
    hooks_.replaceLauncher = [this](const std::wstring& newExe, const std::wstring& target,
                                    const std::wstring& restart) {
      Note("replace " + platform::Utf8FromWide(newExe + L"|" + target + L"|" + restart));
    };
    hooks_.startBrowserPlatform = [this] {
      Note("browser start");
      // The result decides whether the browser platform is stopped at the end; with the default of
      // false no stop may follow.
      return browserFolderPresent_;
    };
    hooks_.stopBrowserPlatform = [this] { Note("browser stop"); };
    hooks_.createMainWindow = [this] {
      Note("main window");
      // The quit message is posted before the message loop runs and stays pending for the thread,
      // so the loop ends as soon as it finds it.
      PostQuitMessage(0);  // as the main window's close does
    };
  }

  int Run(const wchar_t* commandLine) { return RunLauncherProcess(commandLine, model_, hooks_); }
  void Note(std::string entry) { journal_.push_back(std::move(entry)); }

  LauncherData model_;
  LauncherHooks hooks_;
  bool browserFolderPresent_ = false;
  std::vector<std::string> journal_;
};

using Journal = std::vector<std::string>;

TEST_F(ProcessEntry, ToolVerbsDoTheirJobWithoutTakingTheSingleInstance) {
  EXPECT_EQ(Run(L"Z:\\l\\launcher.exe make_version 2.0.1"), 0);
  // The quoted empty string counts as an argument, so the verb matches and its hook gets an empty
  // version.
  EXPECT_EQ(Run(L"Z:\\l\\launcher.exe make_dependence_version \"\""), 0);
  EXPECT_EQ(Run(L"Z:\\l\\launcher.exe replace \"Z:\\u\\launcher.exe\" \"Z:\\l\\launcher.exe\" \"\""), 0);
  EXPECT_EQ(journal_, (Journal{"make_version 2.0.1", "make_dependence_version ",
                               "replace Z:\\u\\launcher.exe|Z:\\l\\launcher.exe|"}));
  // Asked last, because a successful claim takes the instance itself.
  EXPECT_TRUE(ClaimSingleInstance()) << "no tool verb created the semaphore";
}

TEST_F(ProcessEntry, ToolVerbsRunBesideARunningInstance) {
  ASSERT_TRUE(ClaimSingleInstance());
  EXPECT_EQ(Run(L"launcher.exe make_version 2.0.1"), 0);
  EXPECT_EQ(journal_, Journal{"make_version 2.0.1"});
}

TEST_F(ProcessEntry, ANormalStartRunsTheUiThreadInsideTheBrowserPlatform) {
  browserFolderPresent_ = true;
  // The verb takes three arguments, as in the tool test above, and gets two here.
  EXPECT_EQ(Run(L"launcher.exe replace a b"), 0) << "a verb with the wrong count starts normally";
  EXPECT_EQ(journal_, (Journal{"browser start", "main window", "browser stop"}));
  EXPECT_FALSE(ClaimSingleInstance()) << "the first instance keeps the semaphore";
}

TEST_F(ProcessEntry, WithoutTheBrowserFolderNothingOfTheBrowserIsShutDown) {
  // This command line ends in a normal start too, now with the browser hook returning false.
  EXPECT_EQ(Run(L"launcher.exe set_platform mac x"), 0);
  EXPECT_EQ(journal_, (Journal{"browser start", "main window"}));
}

TEST_F(ProcessEntry, ASecondInstanceEndsBeforeAnythingStarts) {
  ASSERT_TRUE(ClaimSingleInstance());
  EXPECT_EQ(Run(L"launcher.exe"), 0);
  // Even the browser start is missing from the journal, so the claim is tried before it; the run
  // still returns 0.
  EXPECT_TRUE(journal_.empty());
}

}  // namespace
