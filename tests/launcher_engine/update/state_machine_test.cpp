/*
 * Puts recording states into the process-wide model and compares the journal they write, so the
 * order of enter, exit, tick, result and delete is checked as plain text. The tests change states
 * through the model directly or from inside a state's own callback, and feed results in through
 * the dispatch functions with the id of a state as the cookie. Model and journal are shared by all
 * steps of a test, so the journal is often cleared after the set-up to leave only the step under
 * test. Where work is posted, registered threads stand in for the worker and the UI thread and are
 * drained before the checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread_registry.h"
#include "launcher/core/launcher_data.h"
#include "launcher/update/state.h"
#include "launcher/update/state_results.h"
#include "tests/support/analytics_sink.h"
#include "tests/support/recording_state.h"
#include "tests/support/registered_thread.h"

namespace {

using testsupport::MakeState;
using testsupport::RecordingState;
using testsupport::StateJournal;
using Entries = std::vector<std::string>;

// The process's model, as the result dispatchers find it; emptied after every test.
class StateMachineTest : public testing::Test {
 protected:
  // The model outlives the fixture, while its states write to journal_ even when they are deleted,
  // so they have to go while the journal still exists. The hooks capture locals of the test body
  // by reference and must not stay installed for the next test.
  void TearDown() override {
    model().ResetUpdateState();
    model().SetHooks({});
    model().updateErrorShown = false;
  }

  static LauncherData& model() { return LauncherData::Instance(); }

  StateJournal journal_;
};

TEST_F(StateMachineTest, TheOldStateExitsBeforeTheNewOneEntersAndIsDeletedLast) {
  model().ChangeState(MakeState(journal_, "prepare", kPrepareStateId, kLauncherStage));
  EXPECT_EQ(model().CurrentStateSummary().id, kPrepareStateId);
  EXPECT_EQ(model().CurrentStateSummary().stage, kLauncherStage);

  // No stage is given here, and the summary below then reports kGameStage, so id and stage must
  // both follow the new state.
  model().ChangeState(MakeState(journal_, "remote", kRequestRemoteStateId));
  EXPECT_EQ(journal_.entries(), (Entries{"enter prepare from none", "exit prepare to remote",
                                         "enter remote from prepare", "delete prepare"}));
  EXPECT_EQ(model().CurrentStateSummary().id, kRequestRemoteStateId);
  EXPECT_EQ(model().CurrentStateSummary().stage, kGameStage);

  // A null state empties the slot: the old state is deleted and the summary falls back to
  // kNoState.
  model().ChangeState(nullptr);
  EXPECT_EQ(journal_.entries().back(), "delete remote");
  EXPECT_EQ(model().CurrentState(), nullptr);
  EXPECT_EQ(model().CurrentStateSummary().id, kNoState);
}

TEST_F(StateMachineTest, ANewStateOfTheSameIdAndStageIsRefused) {
  struct Case {
    int32_t currentStage;
    int32_t nextStage;
    bool replaced;
  } cases[] = {
      {kGameStage, kGameStage, false},
      {kLauncherStage, kLauncherStage, false},
      // Every stage other than 0 is the game's.
      {kGameStage, 2, false},
      {kLauncherStage, kGameStage, true},
      {kGameStage, kLauncherStage, true},
  };
  for (const Case& c : cases) {
    journal_.Clear();
    model().ChangeState(MakeState(journal_, "current", kPrepareStateId, c.currentStage));
    model().ChangeState(MakeState(journal_, "next", kPrepareStateId, c.nextStage));
    // The cast holds because both states of the round come from MakeState.
    const std::string current = static_cast<RecordingState*>(model().CurrentState())->name();
    if (c.replaced) {
      EXPECT_EQ(current, "next") << c.currentStage << " " << c.nextStage;
    } else {
      EXPECT_EQ(current, "current") << c.currentStage << " " << c.nextStage;
      EXPECT_EQ(journal_.entries(), (Entries{"enter current from none", "delete next"}))
          << "the current state is told nothing";
    }
    // The slot must be empty before the next round. The fourth row leaves a game-stage state
    // behind, and the fifth row's "current", of the same id and stage, would be refused as its
    // duplicate.
    model().ChangeState(nullptr);
  }
}

TEST_F(StateMachineTest, AStateThatHandsOverFromItsOwnTickLivesUntilTheTickReturns) {
  auto prepare = MakeState(journal_, "prepare", kPrepareStateId);
  // The callback belongs to the state being replaced and is still running during the change.
  // Deleting the state at once would destroy the callback and the object under the running tick.
  prepare->onTick = [this] { model().ChangeState(MakeState(journal_, "remote", kRequestRemoteStateId)); };
  model().ChangeState(std::move(prepare));
  journal_.Clear();

  model().TickStates();
  // The "returned" entry ahead of "delete prepare" is the proof that the old state outlived its
  // tick.
  EXPECT_EQ(journal_.entries(),
            (Entries{"tick prepare", "exit prepare to remote", "enter remote from prepare",
                     "tick prepare returned, result 0", "delete prepare"}));
}

TEST_F(StateMachineTest, AStateThatHandsOverAgainFromItsEnterIsDeletedAfterItsEnter) {
  auto remote = MakeState(journal_, "remote", kRequestRemoteStateId);
  remote->onEnter = [this] { model().ChangeState(MakeState(journal_, "check", kCheckVersionStateId)); };
  model().ChangeState(MakeState(journal_, "prepare", kPrepareStateId));
  model().ChangeState(std::move(remote));
  // The second change runs nested inside the first one. It therefore finishes its exit and enter
  // before the outer change gets to its clean-up, and "delete remote" comes ahead of "delete
  // prepare".
  EXPECT_EQ(journal_.entries(),
            (Entries{"enter prepare from none", "exit prepare to remote", "enter remote from prepare",
                     "exit remote to check", "enter check from remote", "delete remote", "delete prepare"}));
  EXPECT_EQ(model().CurrentStateSummary().id, kCheckVersionStateId);
}

TEST_F(StateMachineTest, AResultReachesTheCurrentStateOnlyWhileItHasTheCookiesId) {
  model().ChangeState(MakeState(journal_, "apply", kApplyUpdateStateId));
  journal_.Clear();
  const char body[] = "body";

  // Issued by a DownloadFilesState (5) that has been replaced: dropped.
  DispatchFileResult(kDownloadFilesStateId, 0, "a.bin", "done");
  DispatchRequestResult(kDownloadFilesStateId, 0, "u", body, 4, "");
  DispatchProbeResult(kDownloadFilesStateId, 0, "p", true, "");
  EXPECT_TRUE(journal_.entries().empty());

  // With the matching cookie, failures are passed on like successes: the codes -4 and 404 reach
  // the state unchanged. The body length of 4 leaves out the array's terminating zero.
  DispatchFileResult(kApplyUpdateStateId, -4, "a.bin", "check md5 error");
  DispatchRequestResult(kApplyUpdateStateId, 0, "u", body, 4, "none");
  DispatchProbeResult(kApplyUpdateStateId, 404, "p", false, "gone");
  EXPECT_EQ(journal_.entries(), (Entries{"apply file -4 a.bin check md5 error", "apply request 0 u body none",
                                         "apply probe 404 p missing gone"}));

  model().ChangeState(nullptr);
  journal_.Clear();
  DispatchFileResult(kApplyUpdateStateId, 0, "a.bin", "");
  EXPECT_TRUE(journal_.entries().empty()) << "no current state";
}

TEST_F(StateMachineTest, AStateMayHandOverFromItsResult) {
  auto download = MakeState(journal_, "download", kDownloadFilesStateId);
  // The hand-over happens while the state is still handling its result, so here too its deletion
  // has to come last.
  download->onResult = [this] { model().ChangeState(MakeState(journal_, "apply", kApplyUpdateStateId)); };
  model().ChangeState(std::move(download));
  journal_.Clear();
  std::string url = "last.bin";

  DispatchFileResult(kDownloadFilesStateId, 0, url, "");
  EXPECT_EQ(journal_.entries(), (Entries{"download file 0 last.bin ", "exit download to apply",
                                         "enter apply from download", "delete download"}));
}

TEST_F(StateMachineTest, SpeedsReachTheStatisticsOnlyWhileFilesAreDownloaded) {
  std::vector<double> samples;
  ModelHooks hooks;
  hooks.addSpeedSample = [&](double speed) { samples.push_back(speed); };
  model().SetHooks(hooks);

  model().ChangeState(MakeState(journal_, "prepare", kPrepareStateId));
  // A sample needs both a download state in the slot and that state's cookie. 100 has the right
  // cookie but the wrong state, 200 the right state but an old cookie, and only 300 meets both.
  DispatchProgress(kPrepareStateId, 100.0);
  model().ChangeState(MakeState(journal_, "download", kDownloadFilesStateId));
  DispatchProgress(kPrepareStateId, 200.0);
  DispatchProgress(kDownloadFilesStateId, 300.0);
  EXPECT_EQ(samples, std::vector<double>{300.0});
}

TEST_F(StateMachineTest, PreDownloadResultsGoToItsSlotWhateverTheCookie) {
  testsupport::RegisteredThread worker(kMiscThreadId, zbase::MessageLoop::kDefault);
  int made = 0;
  ModelHooks hooks;
  hooks.makePreDownloadState = [&] {
    ++made;
    return MakeState(journal_, "pre", kPreDownloadStateId);
  };
  model().SetHooks(hooks);

  model().StartPreDownload();
  model().StartPreDownload();
  // The starts post their work to the worker, so this task runs behind them and finds the
  // pre-download state in place.
  worker.RunAndWait([&] {
    // A state in the main slot shows that the two slots are separate: it enters "from none", and
    // it gets none of the results below, not even the one carrying its own id.
    model().ChangeState(MakeState(journal_, "game", kEnterGameStateId));
    DispatchPreDownloadFileResult(0, 0, "f", "m");
    DispatchPreDownloadProbeResult(kEnterGameStateId, 0, "p", true, "");
    DispatchPreDownloadProgress(-1, 42.0);
  });
  EXPECT_EQ(made, 1) << "a second start while it runs does nothing";
  EXPECT_EQ(journal_.entries(), (Entries{"enter pre from none", "enter game from none", "pre file 0 f m",
                                         "pre probe 0 p found ", "pre progress 42"}));

  journal_.Clear();
  model().StopPreDownload();
  // Queued behind the stop, this result finds the pre-download slot empty and is dropped, although
  // its cookie is the right one.
  worker.RunAndWait([&] { DispatchPreDownloadFileResult(kPreDownloadStateId, 0, "f", "m"); });
  EXPECT_EQ(journal_.entries(), (Entries{"exit pre to none", "delete pre"}));
  EXPECT_EQ(model().PreDownloadMachine(), nullptr);
}

TEST_F(StateMachineTest, TheUpdateErrorShowsCodeMessageAndDetail) {
  // Code 0 leaves out the number and its line break, and an empty detail leaves out the brackets.
  // An empty message still keeps the line break, so -3 is followed directly by the bracketed
  // detail on the next line. The detail is read as UTF-8: the bytes C3 A9 become the single
  // character U+00E9.
  struct Case {
    int32_t code;
    const char* message;
    const char* detail;
    const wchar_t* text;
  } cases[] = {
      {0, "Invalid DlcAddr", "", L"Invalid DlcAddr"},
      {7, "Request Failed", "x", L"7\nRequest Failed(x)"},
      {-3, "", "http://127.0.0.1/\xC3\xA9", L"-3\n(http://127.0.0.1/\u00e9)"},
  };
  for (const Case& c : cases) {
    auto state = MakeState(journal_, "exception", kExceptionStateId);
    state->code = c.code;
    state->message = c.message;
    state->detail = c.detail;
    EXPECT_EQ(state->ErrorText(), c.text);
  }
}

TEST_F(StateMachineTest, ShowingTheUpdateErrorReportsItAndMarksItUntilTheNextState) {
  testsupport::AnalyticsSink analytics;
  testsupport::RegisteredThread worker(kMiscThreadId, zbase::MessageLoop::kDefault);
  testsupport::RegisteredThread ui(kMainThreadId, zbase::MessageLoop::kDefault);
  std::vector<MessageBoxRequest> boxes;
  ModelHooks hooks;
  // Only one key has a text of its own and others come back unchanged, so "Update failed:" in the
  // box proves that the key was looked up.
  hooks.languageText = [](const std::wstring& key) { return key == L"STRING_ERROR_UPDATE" ? L"Update failed:" : key; };
  hooks.showMessageBox = [&](const MessageBoxRequest& request) {
    EXPECT_EQ(ThreadRegistry::CurrentThreadId(), kMainThreadId);
    boxes.push_back(request);
  };
  model().SetHooks(hooks);

  auto state = MakeState(journal_, "exception", kExceptionStateId);
  state->code = 7;
  state->message = "Request Failed";
  state->detail = "x";
  int32_t answer = -1;
  worker.RunAndWait(
      [&] { state->ShowUpdateError(L"STRING_CANCEL", L"STRING_ERROR_RETRY", [&](int32_t choice) { answer = choice; }); });
  // Drains the worker once more for tasks queued during the call, then the UI thread, where the
  // box hook has to run. The checks below read what those tasks wrote, so they must come after
  // both.
  worker.RunAndWait();
  ui.RunAndWait();

  // The launcher-step report of the error leaves at once.
  const std::vector<Json::Value> events = analytics.TrackedEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["log_type"], "qgrolepclauncher");
  EXPECT_EQ(events[0]["action_type"], "exception");
  EXPECT_EQ(events[0]["print_info"], "7\nRequest Failed(x)");
  EXPECT_EQ(events[0]["step"], "");
  ASSERT_EQ(boxes.size(), 1u);
  const MessageBoxRequest& box = boxes[0];
  EXPECT_EQ(box.titleKey, L"STRING_ERROR_NOTICE");
  EXPECT_EQ(box.contentKey, L"");
  EXPECT_EQ(box.contentText, L"Update failed:") << "the text of the language in use, as plain text";
  EXPECT_EQ(box.detailText, L"7\nRequest Failed(x)");
  EXPECT_EQ(box.noKey, L"STRING_CANCEL");
  EXPECT_EQ(box.yesKey, L"STRING_ERROR_RETRY");
  EXPECT_FALSE(box.swapButtonLooks);
  EXPECT_EQ(box.model, &model());
  // Calling an empty std::function would throw, so the test stops here if the box carries no
  // callback.
  ASSERT_TRUE(box.callback);
  box.callback(1);
  EXPECT_EQ(answer, 1);
  // Answering the box does not take the mark back.
  EXPECT_TRUE(model().updateErrorShown);
  EXPECT_FALSE(model().messageBoxShown) << "the update error is no plain box";

  // Any new state withdraws the mark, even while the box is still open.
  MakeState(journal_, "prepare", kPrepareStateId);
  // The state made above is never given to ChangeState and is gone at the end of its statement, so
  // merely making a state clears the mark.
  EXPECT_FALSE(model().updateErrorShown);
}

}  // namespace
