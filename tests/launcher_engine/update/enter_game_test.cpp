/*
 * Drives the idle and failure states of the updater and checks what they ask of the windows, the
 * disk, the servers and the game process. EnterState makes a state current on the worker thread
 * and then lets the UI thread take its messages, after which boxes_ and windows_ hold the result.
 * A test plays the user by calling a box's callback on the UI thread. Checks that a state starts
 * are recorded in journal_ and not run. The model belongs to the whole process, so flags raised in
 * one test have to be put back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/json_file.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/enter_game_state.h"
#include "launcher/update/exception_state.h"
#include "platform/testing/clock.h"
#include "tests/launcher_engine/check_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/shell_output.h"
#include "tests/support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using launchertest::Received;
using testsupport::FileBytes;
using testsupport::WaitForFileBytes;
using testsupport::WriteFileBytes;

constexpr uint32_t kMinute = 60000;
constexpr const char* kDigestA = "0123456789abcdef0123456789abcdef";
constexpr const char* kDigestB = "fedcba9876543210fedcba9876543210";
constexpr const char* kDigestC = "00000000111111112222222233333333";

class EnterGameTest : public checktest::CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    // Checks that the idle state starts are recorded instead of run.
    ModelHooks hooks = Hooks();
    hooks.makePrepareState = [this](int32_t stage) {
      return testsupport::MakeState(journal_, stage == kLauncherStage ? "launcher check" : "game check",
                                    kPrepareStateId, stage);
    };
    model().SetHooks(hooks);
    // The ticks are shared by the idle states that follow one another, so those of an earlier test
    // could shift the periods of this one.
    SharedEnterGameTicks() = EnterGameTicks();
  }

  void TearDown() override {
    CheckTest::TearDown();
    for (std::atomic<bool>* flag : {&model().newLauncherExe, &model().cefUpdatePending, &model().fontUpdatePending,
                                    &model().enterGameAfterCheck, &model().replaceModeStarted,
                                    &model().preDownloadWanted, &model().preDownloadPaused}) {
      *flag = false;
    }
    // Armed is what a test starts from. Asking for the restart uses it up, so without this a later
    // test could wait for a box that does not come.
    model().restartPromptArmed = true;
    model().preDownloadSize = 0;
    model().ChangeInstallLog([](InstallLog& log) { log = InstallLog(); });
  }

  // Makes the state current; what it asked of the UI thread (boxes, notices) has arrived when
  // this returns.
  void EnterState(std::unique_ptr<State> state) {
    // The state is captured by reference, which holds because RunAndWait does not return before
    // the worker has moved it into the model.
    worker_.RunAndWait([&state] { model().ChangeState(std::move(state)); });
    ui_.RunAndWait();
  }
  void EnterIdle() { EnterState(std::make_unique<EnterGameState>()); }
  void Tick() {
    worker_.RunAndWait([] { model().TickStates(); });
  }

  // The launcher messages the main window got, in order.
  std::vector<UINT> MessagesToMain() {
    ui_.RunAndWait();
    std::vector<UINT> messages;
    for (const Received& received : windows_.received()) messages.push_back(received.message);
    return messages;
  }
  // The wParams of one message kind the main window got.
  std::vector<WPARAM> WParamsOf(UINT message) {
    ui_.RunAndWait();
    std::vector<WPARAM> found;
    for (const Received& received : windows_.received()) {
      if (received.message == message) found.push_back(received.wParam);
    }
    return found;
  }

  static std::string RecordPath() { return testsupport::TestDir() + "/launch.record"; }
  // A game client in `folder` that writes its arguments, one per line, when it starts.
  static void InstallRecordingClient(const std::string& folder) {
    // The client is a shell script: it writes to a .tmp file and renames it when done, so a test
    // waiting for launch.record cannot read half of the arguments.
    const std::string client = folder + "/ZEPH.exe";
    WriteFileBytes(client, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + RecordPath() + ".tmp'\nmv '" + RecordPath() +
                               ".tmp' '" + RecordPath() + "'\n");
    chmod(client.c_str(), 0755);
  }
  // The game installed in "game" with its client; the map's digest.
  std::string InstallPlayableGame() {
    InstallGame(checktest::MapText("1_0_0", {{"a.pak", kDigestA}}));
    InstallRecordingClient("game");
    // Taken with md5sum and not with the launcher's own code, so the expected digest does not
    // depend on what is being tested.
    return testsupport::FirstWordOfCommand("md5sum game/version_map.txt");
  }
  // The launcher's save folder holds the newer gid and the game's an older one, so a test can tell
  // by the text whether the file was moved.
  static void PutFilesForGame() {
    WriteFileBytes("save/gid.txt", "gid of this install");
    WriteFileBytes("save/TransToGame", "{\"channel\" : 7}");
    WriteFileBytes("game/save/gid.txt", "an older gid");
  }

  std::vector<std::string> ChecksStarted() {
    worker_.RunAndWait();
    std::vector<std::string> started;
    // An entry reads "enter game check from ...": the 6 characters of "enter " go and the cut ends
    // at " from", which leaves "game check".
    for (const std::string& entry : journal_.entries()) {
      if (entry.rfind("enter ", 0) == 0) started.push_back(entry.substr(6, entry.find(" from") - 6));
    }
    return started;
  }
};

TEST_F(EnterGameTest, AGameCheckToPlayHandsTheGameItsFilesAndStartsItWithTheMapDigest) {
  const std::string digest = InstallPlayableGame();
  PutFilesForGame();
  // Non-zero figures, so that the zeros read back from Log.json show they were cleared.
  model().ChangeInstallLog([](InstallLog& log) {
    log.downloadSize = 5;
    log.downloadSpeed = 6;
    log.downloadTime = 7;
  });
  model().enterGameAfterCheck = true;
  EnterIdle();

  // The game runs as its own process and may write after EnterIdle has returned, so the test waits
  // for its record. The map's digest is the one argument.
  EXPECT_EQ(WaitForFileBytes(RecordPath()), digest + "\n");
  EXPECT_EQ(MessagesToMain(), (std::vector<UINT>{LauncherMessage::RefreshTexts, LauncherMessage::HideToTray}));
  EXPECT_TRUE(boxes_.empty());
  // Moved: the game's copy replaces the older one, the launcher's own is gone.
  EXPECT_EQ(FileBytes("game/save/gid.txt"), "gid of this install");
  EXPECT_EQ(FileBytes("game/save/TransToGame"), "{\"channel\" : 7}");
  EXPECT_FALSE(fs::exists("save/gid.txt"));
  EXPECT_FALSE(fs::exists("save/TransToGame"));
  // The first start is recorded at once; the last download's figures are spent.
  Json::Value log;
  std::string errors;
  ASSERT_TRUE(ParseJson(FileBytes("save/Log.json"), log, errors)) << errors;
  EXPECT_FALSE(log["firstInstall"].asBool());
  EXPECT_EQ(log["downloadSize"].asInt64(), 0);
  EXPECT_EQ(log["downloadTime"].asInt64(), 0);
  EXPECT_TRUE(model().enterGameAfterCheck);
}

// filesMoved shows the order inside the state: the map is read before the files are moved, so a
// map that cannot be read leaves them in place; a running game is noticed only after the move.
TEST_F(EnterGameTest, WhenTheGameCannotStartABoxSaysWhyAndTheLauncherStaysOnScreen) {
  struct Case {
    const char* name;
    bool mapMissing;
    bool gameRuns;
    const wchar_t* box;
    bool filesMoved;
  };
  const Case cases[] = {
      {"the installed map cannot be read", true, false, L"STRING_ERROR_CHECK_GAME_FAILED", false},
      {"the game already runs", false, true, L"STRING_ERROR_EXCEED_MAX_GAME_INSTANCE", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallPlayableGame();
    if (c.mapMissing) fs::remove("game/version_map.txt");
    PutFilesForGame();
    // Holding the game's mutex makes it look as if it were running; the handle must stay open
    // until the idle state has been entered.
    HANDLE runningGame = c.gameRuns ? CreateMutexW(nullptr, FALSE, kGameInstanceMutex) : nullptr;
    boxes_.clear();
    windows_.Clear();
    model().enterGameAfterCheck = true;
    EnterIdle();
    if (runningGame) CloseHandle(runningGame);

    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].titleKey, L"STRING_ERROR_NOTICE");
    EXPECT_EQ(boxes_[0].contentKey, c.box);
    EXPECT_EQ(boxes_[0].noKey, L"");
    EXPECT_EQ(boxes_[0].yesKey, L"STRING_CONFIRM");
    EXPECT_EQ(MessagesToMain(), std::vector<UINT>{LauncherMessage::RefreshTexts});
    EXPECT_EQ(fs::exists("save/gid.txt"), !c.filesMoved);
    EXPECT_EQ(FileBytes("game/save/gid.txt"), c.filesMoved ? "gid of this install" : "an older gid");
    EXPECT_FALSE(fs::exists(RecordPath()));
    // Nothing was installed for good: the next case starts from scratch.
    worker_.RunAndWait([] { LauncherData::Instance().ChangeState(nullptr); });
    // Both folders go, since the moved files and the installed map would change what the next case
    // finds; save is made again empty.
    fs::remove_all("game");
    fs::remove_all("save");
    fs::create_directory("save");
  }
}

// enterGameAfterCheck is left unset, so the idle state only refreshes the texts, although
// everything needed to play is there.
TEST_F(EnterGameTest, AfterACheckThatIsNotToPlayNothingIsStartedOrMoved) {
  InstallPlayableGame();
  PutFilesForGame();
  EnterIdle();
  EXPECT_EQ(MessagesToMain(), std::vector<UINT>{LauncherMessage::RefreshTexts});
  EXPECT_EQ(FileBytes("save/gid.txt"), "gid of this install");
  EXPECT_EQ(FileBytes("game/save/gid.txt"), "an older gid");
  EXPECT_FALSE(fs::exists(RecordPath()));
}

// A game folder that is the launcher's own folder has one "save" folder: the files stay.
TEST_F(EnterGameTest, AGameInTheLaunchersOwnFolderKeepsTheFilesInPlace) {
  // With the path "." the source and target of the move are the same file, which must survive.
  model().ChangeSettings([](EnvConfig& settings) { settings.gamePath = L"."; });
  WriteFileBytes("version_map.txt", checktest::MapText("1_0_0", {{"a.pak", kDigestA}}));
  InstallRecordingClient(".");
  WriteFileBytes("save/gid.txt", "gid of this install");
  model().enterGameAfterCheck = true;
  EnterIdle();
  EXPECT_FALSE(WaitForFileBytes(RecordPath()).empty());
  EXPECT_EQ(FileBytes("save/gid.txt"), "gid of this install");
}

// Each waiting flag brings the box by itself, and the game is held back even though
// enterGameAfterCheck is set. A forced update leaves out the cancel button.
TEST_F(EnterGameTest, AWaitingLauncherUpdateAsksForTheRestartOnceInsteadOfStartingTheGame) {
  struct Case {
    const char* name;
    std::atomic<bool>* waiting;
    bool forced;
    const wchar_t* noKey;
  };
  const Case cases[] = {
      {"a new executable", &model().newLauncherExe, false, L"STRING_CANCEL"},
      {"browser files", &model().cefUpdatePending, false, L"STRING_CANCEL"},
      {"only a font", &model().fontUpdatePending, false, L"STRING_CANCEL"},
      {"a forced update", &model().newLauncherExe, true, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallPlayableGame();
    *c.waiting = true;
    model().ForceUpdateLauncher = c.forced;
    model().restartPromptArmed = true;
    model().enterGameAfterCheck = true;
    boxes_.clear();
    windows_.Clear();
    EnterIdle();

    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].titleKey, L"STRING_UPDATE_NOTICE");
    EXPECT_EQ(boxes_[0].contentKey, L"STRING_UPDATE_LAUNCHER");
    EXPECT_EQ(boxes_[0].noKey, c.noKey);
    EXPECT_EQ(boxes_[0].yesKey, L"STRING_CONFIRM");
    EXPECT_EQ(MessagesToMain(), (std::vector<UINT>{LauncherMessage::RefreshTexts, LauncherMessage::ShowMain}));

    // The next idle state does not ask again, and starts the game.
    worker_.RunAndWait([] { LauncherData::Instance().ChangeState(nullptr); });
    // restartPromptArmed is not raised again here: the first box used it up, so the same waiting
    // update no longer holds back the game.
    EnterIdle();
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(WaitForFileBytes(RecordPath()).empty());

    worker_.RunAndWait([] { LauncherData::Instance().ChangeState(nullptr); });
    // The next case must not find this record and take it for its own game's start.
    fs::remove(RecordPath());
    *c.waiting = false;
  }
  model().ForceUpdateLauncher = false;
}

// Answer 1 is the confirm button, and 0 comes when the box closes without it. A forced update
// restarts on 0 too, so closing the box does not put it off.
TEST_F(EnterGameTest, TheRestartClosesTheLauncherWhenConfirmedAndAlwaysWhenForced) {
  struct Case {
    const char* name;
    bool forced;
    int32_t answer;
    bool restarts;
  };
  const Case cases[] = {
      {"declined", false, 0, false},
      {"confirmed", false, 1, true},
      {"forced, closed without the button", true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A confirmed restart clears this flag and raises replaceModeStarted, so both are set again
    // for each case.
    model().newLauncherExe = true;
    model().replaceModeStarted = false;
    model().restartPromptArmed = true;
    model().ForceUpdateLauncher = c.forced;
    boxes_.clear();
    EnterIdle();
    ASSERT_EQ(boxes_.size(), 1u);
    // Drops the messages of entering the state, so only what the answer caused is compared.
    windows_.Clear();
    ui_.RunAndWait([&] { boxes_[0].callback(c.answer); });

    const std::vector<UINT> messages = MessagesToMain();
    EXPECT_EQ(messages == std::vector<UINT>{LauncherMessage::ExitLauncher}, c.restarts);
    EXPECT_EQ(messages.empty(), !c.restarts);
    EXPECT_EQ(model().replaceModeStarted.load(), c.restarts);
    // The replacement takes the new executable along.
    EXPECT_EQ(model().newLauncherExe.load(), !c.restarts);
    worker_.RunAndWait([] { LauncherData::Instance().ChangeState(nullptr); });
  }
  model().ForceUpdateLauncher = false;
}

// The values 1 to 99 are taken as minutes, and the poll gets one minute more than the others: 10
// gives 10, 10 and 11. 0, 100 and -5 all fall back to 480, 720 and 31 minutes.
TEST(EnterGamePeriods, IntervalsOutsideOneToNinetyNineMinutesMeanTheDefaults) {
  struct Case {
    int32_t minutes;
    uint32_t news;
    uint32_t launcherCheck;
    uint32_t poll;
  };
  const Case cases[] = {
      {0, 480 * kMinute, 720 * kMinute, 31 * kMinute},   {100, 480 * kMinute, 720 * kMinute, 31 * kMinute},
      {-5, 480 * kMinute, 720 * kMinute, 31 * kMinute},  {1, 1 * kMinute, 1 * kMinute, 2 * kMinute},
      {10, 10 * kMinute, 10 * kMinute, 11 * kMinute},    {99, 99 * kMinute, 99 * kMinute, 100 * kMinute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(NewsRefreshPeriod(c.minutes), c.news);
    EXPECT_EQ(LauncherCheckPeriod(c.minutes), c.launcherCheck);
    EXPECT_EQ(PreDownloadPollPeriod(c.minutes), c.poll);
  }
}

TEST_F(EnterGameTest, TheIdleStateRefreshesTheNewsAndChecksTheLauncherOnItsPeriods) {
  platform::testing::ManualClock clock(std::chrono::hours(10));
  model().settingOverrides.RefreshInterval = 5;
  model().settingOverrides.UpdateInterval = 10;
  EnterIdle();
  // A machine up for longer than a news period refreshes at once.
  Tick();
  EXPECT_EQ(WParamsOf(LauncherMessage::RefreshNews).size(), 1u);

  // 5 minutes less 1 ms brings nothing, and the last millisecond brings the second refresh: a
  // period is over when its full length has passed, counted from the refresh before.
  clock.Advance(std::chrono::milliseconds(5 * kMinute - 1));
  Tick();
  EXPECT_EQ(WParamsOf(LauncherMessage::RefreshNews).size(), 1u);
  clock.Advance(std::chrono::milliseconds(1));
  Tick();
  EXPECT_EQ(WParamsOf(LauncherMessage::RefreshNews).size(), 2u);
  EXPECT_TRUE(ChecksStarted().empty());

  // Now 10 minutes in all since the state was entered, the launcher's period. The ten hours of
  // uptime did not set off a check at the first tick as they did for the news.
  clock.Advance(std::chrono::milliseconds(5 * kMinute));
  Tick();
  EXPECT_EQ(ChecksStarted(), std::vector<std::string>{"launcher check"});
}

class PreDownloadPollTest : public EnterGameTest {
 protected:
  static constexpr const char* kPreDownloadFolder = "/pre/";

  void SetUp() override {
    EnterGameTest::SetUp();
    InstallGame(checktest::MapText("1_0_0", {{"a.pak", kDigestA}, {"b.pak", kDigestB}}));
    // The content servers offer 1_0_1 (a flat map), the pre-download hosts the same version
    // with "a.pak" changed and "c.pak" new, and a patch for "a.pak".
    ServeContent("version_map.txt", "{\"version\": {\"md5\": \"1_0_1\"}, \"a.pak\": {\"md5\": \"" +
                                        std::string(kDigestA) + "\", \"size\": 32}}");
    server_.AddFile(std::string(kPreDownloadFolder) + "version_map.txt",
                    checktest::MapText("1_0_1", {{"a.pak", kDigestC}, {"b.pak", kDigestB}, {"c.pak", kDigestB}}));
    // The listed digest is that of the installed a.pak, so the patch starts from the file that is
    // there; its size, 3, is what counts.
    server_.AddFile(std::string(kPreDownloadFolder) + "patchs/1_0_0/patch_list.txt",
                    "{\"list\": {\"a.pak\": {\"md5\": \"" + std::string(kDigestA) +
                        "\", \"size\": 3}}, \"version\": \"1_0_1\"}");
  }

  void AnswerPreDownloadHosts() {
    // The element of info is a text that holds JSON of its own, not an object.
    const std::string info = "{\"VN_pc_addr\": \"" + server_.Url(kPreDownloadFolder) + "\"}";
    Json::Value answer;
    answer["info"].append(info);
    // The handler keeps its own copy of the body, as it answers after this method has returned.
    server_.SetHandler(std::string(kGateFolder) + "pre_download", [body = Json::FastWriter().write(answer)](
                                                                        const testsupport::HttpRequest&) {
      testsupport::HttpResponse response;
      response.body = body;
      return response;
    });
  }

  // One idle tick on a machine that has been up for hours: the poll is due.
  void PollOnce() {
    platform::testing::ManualClock clock(std::chrono::hours(10));
    EnterIdle();
    Tick();
  }

  bool PreDownloadHostAsked() {
    for (const testsupport::HttpRequest& request : server_.Requests()) {
      if (request.path.rfind(kPreDownloadFolder, 0) == 0) return true;
    }
    return false;
  }
};

TEST_F(PreDownloadPollTest, AnOfferedVersionIsSizedByItsPatchesAndWholeFiles) {
  struct Case {
    const char* name;
    bool hostsFromPreDownloadAnswer;
  };
  const Case cases[] = {
      {"hosts named by the pre-download answer", true},
      {"pre-download answer missing, hosts from PreDlcAddr", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.hostsFromPreDownloadAnswer) {
      AnswerPreDownloadHosts();
      AnswerDirectory(GameAnswer());
    } else {
      // "Others" is itself JSON in a text, here with the pre-download host. The pre_download path
      // answers 404 by now, set at the end of the first case, so the address has to come from
      // here.
      Json::Value answer;
      answer["DlcAddr"] = ContentUrl();
      answer["Others"] = "{\"PreDlcAddr\": [\"" + server_.Url(kPreDownloadFolder) + "\"]}";
      AnswerDirectory(Json::FastWriter().write(answer));
    }
    windows_.Clear();
    PollOnce();

    EXPECT_EQ(model().Versions().remoteGameVersion, "1_0_1");
    EXPECT_EQ(model().Versions().preDownloadVersion, "1_0_1");
    EXPECT_EQ(WParamsOf(LauncherMessage::RefreshGameButton).size(), 1u);
    EXPECT_EQ(WParamsOf(LauncherMessage::PreDownloadPage), std::vector<WPARAM>{1});
    // "a.pak" by its 3-byte patch, "c.pak" whole (its size is its digest's length).
    EXPECT_EQ(model().preDownloadSize.load(), 3 + 32);
    // The current state is changed on the worker thread, so it is looked at there, before it is
    // dropped.
    worker_.RunAndWait([] {
      const State* idle = LauncherData::Instance().CurrentState();
      EXPECT_FALSE(idle->HoldsQueuedReports());
      LauncherData::Instance().ChangeState(nullptr);
    });
    server_.SetHandler(std::string(kGateFolder) + "pre_download", [](const testsupport::HttpRequest&) {
      testsupport::HttpResponse missing;
      missing.status = 404;
      return missing;
    });
  }
}

// MapText writes the version as a plain text, while the flat map in SetUp has an object with an
// md5. The plain form is not taken as a new version, so remoteGameVersion stays 1_0_0 and the poll
// stops before the pre-download host.
TEST_F(PreDownloadPollTest, AContentMapWhoseVersionIsPlainTextEndsThePoll) {
  AnswerPreDownloadHosts();
  AnswerDirectory(GameAnswer());
  ServeContent("version_map.txt", checktest::MapText("1_0_1", {{"a.pak", kDigestA}}));
  PollOnce();
  EXPECT_EQ(model().Versions().remoteGameVersion, "1_0_0");
  EXPECT_TRUE(WParamsOf(LauncherMessage::PreDownloadPage).empty());
  EXPECT_FALSE(PreDownloadHostAsked());
}

TEST_F(PreDownloadPollTest, WithoutAnInstalledGameNothingIsAsked) {
  fs::remove_all("game");
  // The version read earlier would otherwise stay in the model after the folder is gone.
  worker_.RunAndWait([] { LauncherData::Instance().ReadGameVersion(); });
  AnswerPreDownloadHosts();
  AnswerDirectory(GameAnswer());
  PollOnce();
  EXPECT_TRUE(server_.Requests().empty());
}

class ExceptionStateTest : public EnterGameTest {};

// Answer 1 retries the game check and 0 only closes the box. The retry plays afterwards unless
// DisableAutoEnterGame is set; enterGameAfterCheck is what carries this into the check.
TEST_F(ExceptionStateTest, AFailedGameCheckShowsItsErrorAndRetriesToPlayWhenAsked) {
  struct Case {
    const char* name;
    int32_t answer;
    bool disableAutoEnter;
    std::vector<std::string> checks;
    bool enterGame;
  };
  const Case cases[] = {
      {"retry", 1, false, {"game check"}, true},
      {"retry with entering the game disabled", 1, true, {"game check"}, false},
      {"cancel", 0, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model().settingOverrides.DisableAutoEnterGame = c.disableAutoEnter;
    boxes_.clear();
    windows_.Clear();
    journal_.Clear();
    EnterState(std::make_unique<ExceptionState>(-3, "transfer failed", "game/a.pak", true));

    EXPECT_EQ(MessagesToMain(), std::vector<UINT>{LauncherMessage::RefreshTexts});
    EXPECT_TRUE(model().updateErrorShown);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].titleKey, L"STRING_ERROR_NOTICE");
    EXPECT_EQ(boxes_[0].detailText, L"-3\ntransfer failed(game/a.pak)");
    EXPECT_EQ(boxes_[0].noKey, L"STRING_CANCEL");
    EXPECT_EQ(boxes_[0].yesKey, L"STRING_ERROR_RETRY");

    ui_.RunAndWait([&] { boxes_[0].callback(c.answer); });
    EXPECT_EQ(ChecksStarted(), c.checks);
    EXPECT_EQ(model().enterGameAfterCheck.load(), c.enterGame);
    worker_.RunAndWait([] { LauncherData::Instance().ChangeState(nullptr); });
  }
  model().settingOverrides.DisableAutoEnterGame = false;
}

// The texts are refreshed and updateErrorShown is raised as with a box; only the box is left out.
TEST_F(ExceptionStateTest, WithoutRetryNothingIsShown) {
  EnterState(std::make_unique<ExceptionState>(0, "", "", false));
  EXPECT_EQ(MessagesToMain(), std::vector<UINT>{LauncherMessage::RefreshTexts});
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(model().updateErrorShown);
}

// A user asking again and again for a check while the box of a failure is open (the tray's
// "check and play", the main button) meets the same failure each time: the open box answers
// them all, and only a failure after it has closed brings another.
TEST_F(ExceptionStateTest, ChecksFailingWhileTheRetryBoxIsOpenAddNoOtherBox) {
  // The later states stay recorded except the failure state, which is the real one, since its box
  // is what the test counts.
  LaterStates later = RecordedLaterStates();
  later.makeExceptionState = [](int32_t code, const std::string& message, const std::string& detail, bool retry) {
    return std::make_unique<ExceptionState>(code, message, detail, retry);
  };
  SetLaterStates(later);
  AnswerDirectory("", 500);
  for (int check = 0; check < 30; ++check) {
    RunCheck(kGameStage);
    ui_.RunAndWait();
    ASSERT_EQ(model().CurrentStateSummary().id, kExceptionStateId);
  }
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(model().updateErrorShown);

  // Answer 0 closes the box without a retry, after which the next failure may open one again.
  ui_.RunAndWait([&] { boxes_[0].callback(0); });
  RunCheck(kGameStage);
  ui_.RunAndWait();
  ASSERT_EQ(boxes_.size(), 2u) << "a failure after the box has closed";
  ui_.RunAndWait([&] { boxes_[1].callback(1); });
  EXPECT_EQ(ChecksStarted(), std::vector<std::string>{"game check"}) << "its retry still starts a check";
}

}  // namespace
