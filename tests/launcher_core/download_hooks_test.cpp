// The launcher model and the worker tick wired to the download manager: the manager set up
// from the model at the worker's start, the user's pause with its notices, and the queued
// analytics that leave only once the update is over.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "launcher/core/download_hooks.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/state.h"
#include "tests/launcher_core/message_windows.h"
#include "tests/support/http_server.h"
#include "tests/support/recording_state.h"
#include "tests/support/registered_thread.h"

namespace {

using launchertest::MessageWindows;
using launchertest::Received;
using testsupport::HttpServer;
using testsupport::MakeState;
using testsupport::RegisteredThread;
using testsupport::StateJournal;

// Runs the model with the real download hooks against a local HTTP server. TearDown resets the
// update state while the members still exist; journal_, declared last, is destroyed first, and
// test states made with it may still be held by the model until then.
class DownloadHooksTest : public testing::Test {
 protected:
  void SetUp() override {
    ModelHooks hooks;
    InstallDownloadHooks(data_, hooks);
    data_.SetHooks(hooks);
  }
  void TearDown() override { data_.ResetUpdateState(); }

  // The bodies the server received, in order.
  std::vector<std::string> Bodies() const {
    std::vector<std::string> bodies;
    for (const testsupport::HttpRequest& request : server_.Requests()) bodies.push_back(request.path + " " + request.body);
    return bodies;
  }

  HttpServer server_;
  LauncherData data_;
  StateJournal journal_;
};

// The reports are queued as b1, a1, a2 but leave as a1, a2, b1: those for one address go together,
// and /a comes before /b although b1 was queued first.
TEST_F(DownloadHooksTest, QueuedReportsLeaveOnlyWhileTheGameStateIsCurrentOnePerTick) {
  data_.InitUpdateState();
  DownloadManager& manager = DownloadManager::Instance();
  manager.Track("b1", server_.Url("/b"), false);
  manager.Track("a1", server_.Url("/a"), false);
  manager.Track("a2", server_.Url("/a"), false);
  auto tick = [&](int times) {
    for (int i = 0; i < times; ++i) RunDownloadTick(data_);
  };

  // Nothing may leave before a state is set, nor during the file download, nor while the game
  // state holds the reports back.
  tick(2);
  data_.ChangeState(MakeState(journal_, "download", kDownloadFilesStateId));
  tick(2);
  auto game = MakeState(journal_, "game", kEnterGameStateId);
  // The plain pointer is taken before the move, since game is empty afterwards; the model then
  // owns the state.
  auto* gameState = game.get();
  gameState->holdsQueuedReports = true;  // a pre-download query of the game client is in flight
  data_.ChangeState(std::move(game));
  tick(2);
  EXPECT_TRUE(Bodies().empty());

  gameState->holdsQueuedReports = false;
  // A snapshot after every tick shows the pace: one, two, three requests, then still three because
  // the queue is empty.
  std::vector<std::vector<std::string>> afterEachTick;
  for (int i = 0; i < 4; ++i) {
    tick(1);
    afterEachTick.push_back(Bodies());
  }
  const std::vector<std::vector<std::string>> expected = {
      {"/a a1"}, {"/a a1", "/a a2"}, {"/a a1", "/a a2", "/b b1"}, {"/a a1", "/a a2", "/b b1"}};
  EXPECT_EQ(afterEachTick, expected);
}

TEST_F(DownloadHooksTest, TheWorkersStartSetsTheManagerUpFromTheSettingOverrides) {
  // The overrides must be in place before InitUpdateState, which hands them to the manager.
  data_.settingOverrides.GateURLs = {server_.Url("/gate/")};
  data_.settingOverrides.DlcURLs = {server_.Url("/dlc/")};
  data_.settingOverrides.TrackURL = server_.Url("/track");

  data_.InitUpdateState();

  DownloadManager& manager = DownloadManager::Instance();
  EXPECT_EQ(manager.gateUrls(), std::vector<std::string>{server_.Url("/gate/")});
  // Addresses set later do not displace an override: dlcUrls() still gives the /dlc/ address.
  manager.SetDlcUrls({"http://127.0.0.1:1/answered/"});
  EXPECT_EQ(manager.dlcUrls(), std::vector<std::string>{server_.Url("/dlc/")});
  EXPECT_EQ(manager.trackUrl(), server_.Url("/track"));
}

TEST_F(DownloadHooksTest, PausingAndResumingTellTheMainWindow) {
  MessageWindows windows;
  RegisteredThread ui(kMainThreadId, zbase::MessageLoop::kUI);
  RegisteredThread worker(kMiscThreadId, zbase::MessageLoop::kDefault);
  HWND main = nullptr;
  ui.RunAndWait([&] {
    main = windows.Create();
    data_.SetMainWindow(main);
  });
  // The update state is set up on the worker thread and is reset there at the end of the test.
  worker.RunAndWait([&] { data_.InitUpdateState(); });

  data_.TogglePauseDownload();
  // The toggle is called from the test's thread and takes effect on the worker. Waiting for the
  // worker after each toggle lets the pause state be read before the next one flips it.
  worker.RunAndWait();
  EXPECT_TRUE(DownloadManager::Instance().IsPaused());
  data_.TogglePauseDownload();
  worker.RunAndWait();
  EXPECT_FALSE(DownloadManager::Instance().IsPaused());
  // Gives the UI thread time to deliver both notices before they are compared; the last number
  // before the thread is 1 for paused and 0 for resumed.
  ui.RunAndWait();

  const DWORD uiThread = ui.thread_id();
  EXPECT_EQ(windows.received(), (std::vector<Received>{{main, LauncherMessage::PauseChanged, 0, 1, uiThread},
                                                       {main, LauncherMessage::PauseChanged, 0, 0, uiThread}}));
  worker.RunAndWait([&] { data_.ResetUpdateState(); });
  // The window is taken out of the model before it is destroyed, and on the UI thread, because
  // Windows lets only the creating thread destroy a window.
  ui.RunAndWait([&] {
    data_.SetMainWindow(nullptr);
    DestroyWindow(main);
  });
}

}  // namespace
