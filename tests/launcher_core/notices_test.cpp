/*
 * Checks how the model's notices reach the main window on the UI thread and the game's windows
 * from the worker, and also how it activates the game, starts checks and toggles the pause. The
 * fixture shares one LauncherData between two registered threads, and real windows log each
 * message with the thread that handled it. Work is put on a thread with RunAndWait; an empty
 * RunAndWait serves as a barrier behind which tasks queued earlier have run. Expectations on the
 * log are therefore made only after the barrier of the thread that does the sending.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/state.h"
#include "tests/launcher_core/message_windows.h"
#include "tests/support/recording_state.h"
#include "tests/support/registered_thread.h"

namespace {

using launchertest::MessageWindows;
using launchertest::Received;
using testsupport::RegisteredThread;
using testsupport::StateJournal;

// A model with the UI thread and the worker registered, as in the running launcher.
class NoticesTest : public testing::Test {
 protected:
  // The current state is dropped on the worker, where states are made and stepped. The windows are
  // destroyed on the UI thread because DestroyWindow works only on the thread that created the
  // window. Both need the threads still running, so this cannot wait for the members' destructors.
  void TearDown() override {
    worker_.RunAndWait([this] { data_.ResetUpdateState(); });
    ui_.RunAndWait([this] {
      for (HWND window : uiWindows_) DestroyWindow(window);
    });
  }

  // A window of the UI thread.
  HWND CreateUiWindow() {
    // Capturing this local by reference is fine because RunAndWait returns only after the task has
    // run. Creating the window on the UI thread makes that thread the one that receives its
    // messages.
    HWND window = nullptr;
    ui_.RunAndWait([&] { window = windows_.Create(); });
    uiWindows_.push_back(window);
    return window;
  }

  // Members are destroyed in reverse order: the threads, declared later, go before the model and
  // the window classes that their tasks use.
  MessageWindows windows_;
  LauncherData data_;
  RegisteredThread ui_{kMainThreadId, zbase::MessageLoop::kUI};
  RegisteredThread worker_{kMiscThreadId, zbase::MessageLoop::kDefault};
  std::vector<HWND> uiWindows_;
};

TEST_F(NoticesTest, NoticesReachTheMainWindowOnTheUiThreadAndStopOnceItHasClosed) {
  HWND main = CreateUiWindow();
  ui_.RunAndWait([&] { data_.SetMainWindow(main); });
  EXPECT_EQ(GetPropW(main, kLauncherWindowProperty), main) << "other processes find it by the property";

  // The notices start on the worker, yet the log below must show the UI thread's id: the model
  // hands them over instead of sending from the caller's thread.
  worker_.RunAndWait([&] {
    data_.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
    data_.NotifyMainWindow(LauncherMessage::CheckProgress, 0, 95);
  });
  // After the worker's task the notices are only queued on the UI thread; this empty task lines up
  // behind them.
  ui_.RunAndWait();
  const DWORD ui = ui_.thread_id();
  EXPECT_EQ(windows_.received(), (std::vector<Received>{{main, LauncherMessage::RefreshTexts, 0, 0, ui},
                                                        {main, LauncherMessage::CheckProgress, 0, 95, ui}}));

  // The close handler forgets the window: notices still queued, and later ones, send nothing.
  windows_.Clear();
  // Both calls share one UI task, so the notice queued by the first can run only after the second
  // has forgotten the window. That covers a notice sent while the window was known but delivered
  // too late.
  ui_.RunAndWait([&] {
    data_.NotifyMainWindow(LauncherMessage::DownloadProgress, 100, 50);
    data_.SetMainWindow(nullptr);
  });
  data_.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
  ui_.RunAndWait();
  EXPECT_TRUE(windows_.received().empty());
  EXPECT_EQ(GetPropW(main, kLauncherWindowProperty), nullptr);
  EXPECT_EQ(data_.MainWindow(), nullptr);
}

TEST_F(NoticesTest, GameMessagesAreSentFromTheWorkerToEveryWindowMarkedAsTheGames) {
  RegisteredThread game(2, zbase::MessageLoop::kUI);
  HWND first = nullptr, second = nullptr, unmarked = nullptr, foreign = nullptr;
  // The windows belong to a third thread, as a game's would. Only the two that hold their own
  // handle in the property count; one without the property and one holding another window's handle
  // must be left out.
  game.RunAndWait([&] {
    first = windows_.Create(kGameWindowProperty);
    unmarked = windows_.Create();
    foreign = windows_.Create(kGameWindowProperty, first);  // holds another window's handle
    second = windows_.Create(kGameWindowProperty);
  });

  // While the worker is busy nothing arrives: the sending is the worker's.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Parks the worker until the promise is set. The future is a shared one so that the lambda
  // holding it can be copied.
  worker_.loop_proxy()->PostTask([released] { released.wait(); });
  data_.NotifyGameWindows(LauncherMessage::PreDownloadCode, 0, 3);
  EXPECT_TRUE(windows_.received().empty());
  release.set_value();
  worker_.RunAndWait();

  std::vector<HWND> found = data_.GameWindows();
  std::vector<HWND> expected = {first, second};
  // The list's order depends on how windows are enumerated, so both sides are sorted before they
  // are compared.
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  std::vector<Received> sent;
  // The expected log follows the model's own list unsorted, because the messages are sent in that
  // order.
  for (HWND window : data_.GameWindows()) {
    sent.push_back({window, LauncherMessage::PreDownloadCode, 0, 3, game.thread_id()});
  }
  EXPECT_EQ(windows_.received(), sent);

  // A closed game window stays in the list until it is rebuilt, and is skipped.
  windows_.Clear();
  game.RunAndWait([&] { DestroyWindow(first); });
  data_.NotifyGameWindows(LauncherMessage::GamePing, 0, 0);
  worker_.RunAndWait();
  EXPECT_EQ(windows_.received(),
            (std::vector<Received>{{second, LauncherMessage::GamePing, 0, 0, game.thread_id()}}));
  // Two handles are still listed though one window is gone, so the message above was held back by
  // a check at sending time, not by a shorter list.
  EXPECT_EQ(data_.GameWindows().size(), 2u);
  // TearDown destroys only the UI thread's windows; these must go here, on the thread that made
  // them.
  game.RunAndWait([&] {
    for (HWND window : {second, unmarked, foreign}) DestroyWindow(window);
  });
}

TEST_F(NoticesTest, WithoutMarkedWindowsTheGameClassWindowGetsTheMessage) {
  RegisteredThread game(2, zbase::MessageLoop::kUI);
  // Nothing is kept for a window that appears later: after the second call below the log holds one
  // message, not two.
  data_.NotifyGameWindows(LauncherMessage::PreDownloadSize, 10, 5);
  worker_.RunAndWait();
  EXPECT_TRUE(windows_.received().empty()) << "no game window: dropped";

  HWND unity = nullptr;
  game.RunAndWait([&] { unity = windows_.CreateGameClassWindow(); });
  data_.NotifyGameWindows(LauncherMessage::PreDownloadSize, 10, 5);
  worker_.RunAndWait();
  EXPECT_EQ(windows_.received(),
            (std::vector<Received>{{unity, LauncherMessage::PreDownloadSize, 10, 5, game.thread_id()}}));
  game.RunAndWait([&] { DestroyWindow(unity); });
}

// The UI thread brings the game to the front: the first live window marked as the game's,
// else the game's class window; hidden or minimised, it is shown again.
TEST_F(NoticesTest, ActivatingTheGameShowsItsFirstLiveWindowInTheForeground) {
  RegisteredThread game(2, zbase::MessageLoop::kUI);
  // Runs the activation on the UI thread and carries its result back to the test.
  const auto activate = [this] {
    bool activated = false;
    ui_.RunAndWait([&] { activated = data_.ActivateGameWindow(); });
    return activated;
  };
  EXPECT_FALSE(activate()) << "no game window";

  HWND unity = nullptr;
  game.RunAndWait([&] { unity = windows_.CreateGameClassWindow(); });
  ASSERT_TRUE(activate());
  EXPECT_EQ(GetForegroundWindow(), unity);
  EXPECT_TRUE(IsWindowVisible(unity));

  HWND closed = nullptr, marked = nullptr;
  game.RunAndWait([&] {
    closed = windows_.Create(kGameWindowProperty);
    marked = windows_.Create(kGameWindowProperty);
    ShowWindow(marked, SW_MINIMIZE);
  });
  // The list is set while both windows live and the first is destroyed afterwards, so the
  // activation meets a dead handle before the live one. The class window still exists too, and the
  // marked window must win over it.
  data_.SetGameWindows({closed, marked});
  game.RunAndWait([&] { DestroyWindow(closed); });
  ASSERT_TRUE(activate());
  EXPECT_EQ(GetForegroundWindow(), marked);
  EXPECT_TRUE(IsWindowVisible(marked));
  EXPECT_FALSE(IsIconic(marked)) << "shown normally";

  // Only closed windows in the list: there is nothing to activate.
  game.RunAndWait([&] {
    DestroyWindow(marked);
    DestroyWindow(unity);
  });
  EXPECT_FALSE(activate());
}

TEST_F(NoticesTest, ChecksMakeAPrepareStateOfTheirStageCurrentOnTheWorker) {
  StateJournal journal;
  std::vector<DWORD> madeOn;
  ModelHooks hooks;
  // Noting the thread here shows where the state is made, which the state's own journal entries
  // would not tell.
  hooks.makePrepareState = [&](int32_t stage) {
    madeOn.push_back(GetCurrentThreadId());
    return testsupport::MakeState(journal, "prepare " + std::to_string(stage), kPrepareStateId, stage);
  };
  data_.SetHooks(hooks);

  // The last field is the expected result: the game is entered if asked for, unless the setting
  // disables it and the caller honours that setting. Row one has all three set and gives false;
  // row two differs only in honourDisable and gives true.
  struct Case {
    bool enterGame;
    bool honourDisable;
    bool disabledInSettings;
    bool entersGame;
  } cases[] = {
      {true, true, true, false},
      {true, false, true, true},
      {true, true, false, true},
      {false, false, false, false},
  };
  for (const Case& c : cases) {
    data_.settingOverrides.DisableAutoEnterGame = c.disabledInSettings;
    data_.StartGameCheck(c.enterGame, c.honourDisable);
    // Read straight after the call, before the worker is waited for: the flag is set by the
    // caller's thread, only the state is made later.
    EXPECT_EQ(data_.enterGameAfterCheck, c.entersGame)
        << c.enterGame << c.honourDisable << c.disabledInSettings;
  }
  worker_.RunAndWait();
  EXPECT_EQ(data_.CurrentStateSummary().id, kPrepareStateId);
  EXPECT_EQ(data_.CurrentStateSummary().stage, kGameStage);
  EXPECT_EQ(madeOn, std::vector<DWORD>(4, worker_.thread_id()));
  const std::vector<std::string> entries = journal.entries();
  // The four checks make four states. One stays current, so three are deleted.
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "delete prepare 1"), 3)
      << "a game check while one is current keeps the current one";

  data_.StartLauncherCheck();
  EXPECT_FALSE(data_.enterGameAfterCheck);
  worker_.RunAndWait();
  EXPECT_EQ(data_.CurrentStateSummary().id, kPrepareStateId);
  EXPECT_EQ(data_.CurrentStateSummary().stage, kLauncherStage);
  worker_.RunAndWait([&] { data_.ResetUpdateState(); });  // before the journal goes
}

TEST_F(NoticesTest, TwoTogglesPauseAndResumeTheDownloads) {
  HWND main = CreateUiWindow();
  ui_.RunAndWait([&] { data_.SetMainWindow(main); });
  bool paused = false;  // the download manager's flag, on the worker
  int pauseReports = 0;
  ModelHooks hooks;
  // The model calls these on the worker, and the test reads the flag only inside worker tasks, so
  // it needs no lock.
  hooks.downloadsPaused = [&] { return paused; };
  hooks.pauseDownloads = [&] { paused = true; };
  hooks.resumeDownloads = [&] {
    paused = false;
    data_.NotifyMainWindow(LauncherMessage::PauseChanged, 0, 0);
  };
  hooks.reportPause = [&] { ++pauseReports; };
  data_.SetHooks(hooks);

  data_.TogglePauseDownload();
  worker_.RunAndWait([&] { EXPECT_TRUE(paused); });
  data_.TogglePauseDownload();
  worker_.RunAndWait([&] { EXPECT_FALSE(paused); });
  ui_.RunAndWait();
  const DWORD ui = ui_.thread_id();
  // The notice with 1 comes from the model, since the pause hook sends none. The notice with 0 is
  // the resume hook's own; a second one from the model would show up here.
  EXPECT_EQ(windows_.received(), (std::vector<Received>{{main, LauncherMessage::PauseChanged, 0, 1, ui},
                                                        {main, LauncherMessage::PauseChanged, 0, 0, ui}}));
  // Only pausing is reported; the resume leaves the count at one.
  EXPECT_EQ(pauseReports, 1);
  ui_.RunAndWait([&] { data_.SetMainWindow(nullptr); });
}

}  // namespace
