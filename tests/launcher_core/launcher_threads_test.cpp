/*
 * Runs the launcher's UI thread and worker through LauncherRun and checks when they tick, in which
 * order they start and stop, and what an exit hands over after an update. Hooks on the run and its
 * model are set before Start and mostly write into one journal, whose order is then compared with
 * the expected one. The tick tests move a manual clock and wait until the run is idle, so the
 * counts do not depend on real time. Tests that look for leftover threads list the process's
 * threads before the run is built and again after Exit.
 */
#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/text_encoding.h"
#include "base/async_modal_runner.h"
#include "base/modal_wnd_base.h"
#include "base/thread_registry.h"
#include "launcher/core/launcher_message.h"
#include "launcher/core/main_thread.h"
#include "launcher/core/misc_thread.h"
#include "launcher/update/later_states.h"
#include "launcher/update/state.h"
#include "platform/testing/clock.h"
#include "tests/launcher_core/launcher_run.h"
#include "tests/platform/window_helpers.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_state.h"

namespace {

using namespace std::chrono_literals;
using launchertest::LauncherRun;

// The threads of this process, once the platform's own service threads for windows run.
std::set<std::string> ThreadsOfProcess() {
  {
    // Making and destroying one window starts the platform's service threads before the listing.
    // Without it the first list would lack them, and a run that opens a window would seem to leave
    // them behind.
    platformtest::LoggingWindowClass windows;
    DestroyWindow(windows.Create());
  }
  std::set<std::string> threads;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    threads.insert(entry.path().filename().string());
  }
  return threads;
}

// Waits (bounded) until every thread of the process is one of `threads`: a joined thread may
// still be listed for a moment after its join returned.
bool OnlyThreadsLeft(const std::set<std::string>& threads) {
  // The deadline is looked at only after a failed comparison, so at least one listing is compared
  // however slow the machine is.
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  for (;;) {
    const std::set<std::string> now = ThreadsOfProcess();
    // This is a subset test, not equality, since a thread from the first list may have ended
    // meanwhile. With {10, 11, 12} before, {10, 12} passes and {10, 13} keeps waiting.
    // std::includes needs both ranges sorted, which std::set provides.
    if (std::includes(threads.begin(), threads.end(), now.begin(), now.end())) return true;
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(1ms);
  }
}

TEST(LauncherThreads, TheFirstWorkerTickStartsTheLauncherCheckOnce) {
  platform::testing::ManualClock clock;
  LauncherRun run;
  run.Start();
  EXPECT_EQ(run.launcherChecks, 0) << "no tick before one period has passed";
  EXPECT_EQ(run.pumps, 0);

  // One worker period is 2 ms: this single step gives exactly one pump and one launcher check,
  // where Start alone gave none.
  clock.Advance(2ms);
  run.WaitUntilIdle();
  EXPECT_EQ(run.launcherChecks, 1);
  EXPECT_EQ(run.pumps, 1);
  EXPECT_EQ(run.model.CurrentStateSummary().id, kPrepareStateId);
  EXPECT_EQ(run.model.CurrentStateSummary().stage, kLauncherStage);

  // The clock moves one period at a time and the run settles in between, so the pump count can be
  // compared after each tick. With the tick above this makes four.
  for (int tick = 2; tick <= 4; ++tick) {
    clock.Advance(2ms);
    run.WaitUntilIdle();
    EXPECT_EQ(run.pumps, tick);
  }
  EXPECT_EQ(run.launcherChecks, 1) << "later ticks only step the machine and the downloads";
  // One "enter" against four pairs of tick entries: the state made by the check stays current, and
  // the tick that entered it already steps it as well.
  EXPECT_EQ(run.states.entries(),
            (std::vector<std::string>{"enter prepare 0 from none", "tick prepare 0",
                                      "tick prepare 0 returned, result 0", "tick prepare 0",
                                      "tick prepare 0 returned, result 0", "tick prepare 0",
                                      "tick prepare 0 returned, result 0", "tick prepare 0",
                                      "tick prepare 0 returned, result 0"}));
}

TEST(LauncherThreads, TheUiTickReachesTheMainWindowEvery500Milliseconds) {
  platform::testing::ManualClock clock;
  LauncherRun run;
  run.Start();

  struct Step {
    std::chrono::milliseconds advance;
    // The count is the total since Start, not the ticks of this step. The advances add up to 499,
    // 500, 999, 1000 and 1500 ms, so the totals are 0, 1, 1, 2 and 3; the 499 ms steps show that
    // no tick comes a millisecond early.
    int ticks;
  } steps[] = {{499ms, 0}, {1ms, 1}, {499ms, 1}, {1ms, 2}, {500ms, 3}};
  for (const Step& step : steps) {
    clock.Advance(step.advance);
    run.WaitUntilIdle();
    EXPECT_EQ(run.uiTicks, step.ticks) << "after another " << step.advance.count() << " ms";
  }
}

TEST(LauncherThreads, StartUpRunsInItsOrder) {
  LauncherRun run;
  std::vector<std::string> seen;
  // An outside archive, and the folder for its copy.
  std::filesystem::create_directory("update");
  // The content is no real archive, which is enough because the hook below takes the place of
  // opening it. The path it notes shows that the copy in "update" is opened, not this file.
  testsupport::WriteFileBytes("resources.zip", "PK");
  run.modelHooks.openResourceZipFile = [&](const std::wstring& path) {
    run.Note("resource zip " + MultiByteFromWide(path, kUtf8CodePage));
    return true;
  };
  // Start calls this hook, so it must be in place before. The journal entry comes after the checks
  // and fixes the place of the UI framework between the resource archive and the main window.
  run.hooks.initializeUi = [&](const std::wstring& resources, const std::wstring& theme,
                               const std::wstring& language) {
    EXPECT_EQ(resources, L"resources\\");
    EXPECT_EQ(theme, L"themes\\default");
    EXPECT_EQ(language, L"en");
    run.Note("ui framework");
  };
  run.Start();
  EXPECT_EQ(run.Journal(),
            (std::vector<std::string>{"worker start", "resource zip .\\update\\tmp_resources.zip", "ui framework",
                                      "main window"}))
      << "the UI thread waits for the worker's start";
  EXPECT_TRUE(testsupport::FileBytes("save/EnvConfig.json").size() > 0) << "the model was loaded";
}

TEST(LauncherThreads, AnExitStopsTheWorkerBeforeGivingUpTheUiThreadAndLeavesNoThread) {
  // Taken before the run exists, so that none of the run's own threads can count as having been
  // there already.
  const std::set<std::string> threadsBefore = ThreadsOfProcess();
  LauncherRun run;
  bool uiRegisteredAtWorkerEnd = false;
  // The registry is asked from inside the worker's end because after Exit both threads are
  // unregistered, and the order in which they went could no longer be seen.
  run.modelHooks.stopDownloadManager = [&] {
    uiRegisteredAtWorkerEnd = ThreadRegistry::FindLoopProxy(kMainThreadId) != nullptr;
    run.Note("worker end");
    // The worker's last change to the install statistics must reach "Log.json".
    run.model.ChangeInstallLog([](InstallLog& log) { log.downloadVersion = "10077_1_2"; });
  };
  run.hooks.shutdownUi = [&] { run.Note("ui framework end"); };
  run.hooks.stopDownloads = [&] { run.Note("downloads stop"); };
  run.Start();
  run.Exit();

  // The UI framework and the downloads end first, then the worker, and the UI thread's own end
  // comes last.
  EXPECT_EQ(run.Journal(), (std::vector<std::string>{"worker start", "main window", "ui framework end",
                                                     "downloads stop", "worker end", "ui end"}));
  EXPECT_TRUE(uiRegisteredAtWorkerEnd);
  EXPECT_EQ(ThreadRegistry::FindLoopProxy(kMainThreadId), nullptr);
  EXPECT_EQ(ThreadRegistry::FindLoopProxy(kMiscThreadId), nullptr);
  EXPECT_TRUE(OnlyThreadsLeft(threadsBefore));
  // Only the hook at the worker's end sets this version, so finding it in the file proves that the
  // file was saved after that hook had run.
  EXPECT_NE(testsupport::FileBytes("save/Log.json").find("10077_1_2"), std::string::npos)
      << "Log.json is written after the worker has been joined";
}

// A folder dialog open on a thread of its own when the launcher exits: the exit ends its modal
// loop and joins its thread before the UI framework shuts down.
TEST(LauncherThreads, AnExitEndsAnOpenFolderDialogBeforeTheUiFramework) {
  // Keeps its thread inside a modal loop until something ends that loop. It notes the end of the
  // loop and its own destruction separately, so the test can tell a loop that ended from a dialog
  // that was also freed. It refers to the run, which must outlive it.
  class WaitingDialog : public ModalWndBase {
   public:
    explicit WaitingDialog(LauncherRun& run) : run_(run) {}
    ~WaitingDialog() override { run_.Note("dialog gone"); }
    void RunModal() override {
      MSG message;
      // GetMessageW returns 0 for WM_QUIT and -1 on failure; comparing with > 0 leaves the loop in
      // both cases. The messages are dropped, as the dialog has no window to dispatch them to.
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      }
      run_.Note("dialog loop end");
    }

   private:
    LauncherRun& run_;
  };

  const std::set<std::string> threadsBefore = ThreadsOfProcess();
  LauncherRun run;
  run.hooks.shutdownUi = [&] { run.Note("ui framework end"); };
  run.Start();
  // The dialog's ownership passes to the runner manager, so the test keeps no pointer and follows
  // the dialog through the journal alone.
  ASSERT_TRUE(zav_comp::AsyncModalRunnerManager::Instance().StartModal(std::make_unique<WaitingDialog>(run)));
  run.Exit();

  const std::vector<std::string> journal = run.Journal();
  // A missing entry gives end(). The presence of "dialog gone" is asserted first; a missing
  // "dialog loop end" would then compare as later and fail the first order check.
  const auto at = [&](const std::string& entry) { return std::find(journal.begin(), journal.end(), entry); };
  ASSERT_NE(at("dialog gone"), journal.end()) << "the exit left the dialog open";
  EXPECT_LT(at("dialog loop end"), at("dialog gone"));
  EXPECT_LT(at("dialog gone"), at("ui framework end"));
  EXPECT_EQ(zav_comp::AsyncModalRunnerManager::Instance().RunnerCount(), 0u);
  EXPECT_TRUE(OnlyThreadsLeft(threadsBefore));
}

TEST(LauncherThreads, AnExitAfterALauncherUpdateHandsOverOnce) {
  // The first three flags say what the update left pending, the fourth that the replacing copy
  // already runs. The copy argument follows newExe: with only cef set the expected entry is
  // "replace copy=0", with newExe set it is "replace copy=1". Fonts are removed before the
  // restart.
  struct Case {
    bool newExe, cef, fonts, alreadyStarted;
    std::vector<std::string> expected;
  } cases[] = {
      {false, false, false, false, {}},
      {true, false, false, false, {"replace copy=1"}},
      {false, true, false, false, {"replace copy=0"}},
      {false, false, true, false, {"remove fonts", "replace copy=0"}},
      {true, true, true, false, {"remove fonts", "replace copy=1"}},
      // The restart prompt already started the copy: a second one would apply the same files,
      // but the fonts must still go for the copy to put the new ones in place.
      {false, true, true, true, {"remove fonts"}},
      {true, true, false, true, {}},
  };
  for (const Case& c : cases) {
    // A fresh run for each row keeps flags and hooks of one case out of the next.
    LauncherRun run;
    std::vector<std::string> handOff;
    run.hooks.removeLauncherFonts = [&] { handOff.push_back("remove fonts"); };
    run.hooks.restartIntoReplaceMode = [&](bool copy) {
      handOff.push_back(std::string("replace copy=") + (copy ? "1" : "0"));
    };
    run.Start();
    // What the launcher check of this run left behind.
    run.model.newLauncherExe = c.newExe;
    run.model.cefUpdatePending = c.cef;
    run.model.fontUpdatePending = c.fonts;
    run.model.replaceModeStarted = c.alreadyStarted;
    // The exit acts on the four flags, so they have to be set by now; setting them after Start
    // keeps the start-up itself the same for each row.
    run.Exit();
    EXPECT_EQ(handOff, c.expected) << c.newExe << c.cef << c.fonts << c.alreadyStarted;
  }
}

// A machine whose table lacks a successor would stop at the first check that needs it, without
// a word: the worker's start refuses to run it and names what is missing.
TEST(LauncherThreadsDeathTest, AWorkerWithoutItsWholeTableOfLaterStatesDoesNotStart) {
  // In this style the child process runs the test binary anew up to the death statement, instead
  // of forking a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testsupport::StateJournal journal;
  const struct Case {
    const char* missing;
    std::function<void(LaterStates&)> leaveOut;
  } cases[] = {
      {"makeDownloadFilesState", [](LaterStates& later) { later.makeDownloadFilesState = nullptr; }},
      {"makeEnterGameState", [](LaterStates& later) { later.makeEnterGameState = nullptr; }},
      {"makeExceptionState", [](LaterStates& later) { later.makeExceptionState = nullptr; }},
      {"interruptPreDownload", [](LaterStates& later) { later.interruptPreDownload = nullptr; }},
  };
  for (const Case& c : cases) {
    LaterStates later = testsupport::RecordingLaterStates(journal);
    // Each case starts from a full table and takes out a single entry, so the name in the death
    // message can only come from that gap.
    c.leaveOut(later);
    // The block runs in a child process, so the incomplete table set there does not reach this
    // one. The last argument is matched against the child's error output, which ties the refusal
    // to the missing entry's name.
    EXPECT_DEATH(
        {
          SetLaterStates(later);
          LauncherData model;
          ModelHooks hooks;
          hooks.makePrepareState = [&journal](int32_t stage) -> std::unique_ptr<State> {
            return testsupport::MakeState(journal, "prepare", kPrepareStateId, stage);
          };
          model.SetHooks(hooks);
          MiscThread worker(model, LauncherHooks());
          worker.Start();
        },
        c.missing);
  }
  SetLaterStates(testsupport::RecordingLaterStates(journal));
  EXPECT_TRUE(MissingLaterStates().empty());
  // A worker without an update machine needs no table.
  SetLaterStates({});
  // No hooks are set on this model, so it has no makePrepareState and thus no update machine.
  // Start then accepts the empty table that it refuses above.
  LauncherData model;
  MiscThread worker(model, LauncherHooks());
  worker.Start();
  worker.Stop();
}

}  // namespace
