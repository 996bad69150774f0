// The main window as the program makes it: the theme's layout from the carried archive, on the
// launcher's UI thread, with the model's box requests recorded instead of shown. Notices arrive
// as other threads send them; the clock is manual, so fades end when a test lets them.
#include "launcher/windows/main_form.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/patch/cancel_requested.h"
#include "launcher/update/state.h"
#include "launcher/windows/setting_form.h"
#include "launcher/windows/tray_balloon_request.h"
#include "launcher/windows/ui_hooks.h"
#include "platform/testing/clock.h"
#include "platform/testing/icons.h"
#include "platform/testing/monitors.h"
#include "platform/testing/presented_windows.h"
#include "platform/testing/user_input.h"
#include "tests/launcher_windows/main_form_fixture.h"
#include "tests/launcher_windows/ui_thread.h"
#include "tests/support/file_bytes.h"
#include "tests/support/registered_thread.h"
#include "tests/support/test_dirs.h"
#include "ui/controls/button.h"
#include "ui/controls/label.h"
#include "ui/controls/progress.h"
#include "ui/controls/tab_box.h"
#include "ui/core/language_table.h"
#include "ui/core/timer_service.h"

namespace {

using windowstest::MainFormTest;
namespace fs = std::filesystem;
const RECT kWorkArea = windowstest::kWorkArea;

// SetUp has already made, shown and settled the window, so this test reads the result from its own
// thread. GetWindowLongPtrW and GetPropW work across threads, while the controls are looked up
// through Named, TextId and Enabled, which hop to the UI thread.
TEST_F(MainFormTest, IsTheSkinnedLauncherWindowCentredAndMarkedForASecondInstance) {
  wchar_t className[32] = {};
  GetClassNameW(window_, className, 32);
  EXPECT_STREQ(className, L"Launcher");
  // The skinned window draws its own caption: the system menu, sizing frame and minimise box
  // stay, the maximise box never comes.
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
  // Comparing the masked style with the whole mask demands that the three bits are set together; a
  // plain truth test would pass with one of them.
  EXPECT_EQ(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX), static_cast<DWORD>(WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX));
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_EQ(model_.MainWindow(), window_);
  // The property's value is the window's own handle. The exit test below checks that it is gone
  // again once the window has closed.
  EXPECT_EQ(GetPropW(window_, kLauncherWindowProperty), window_);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(GetForegroundWindow(), window_);
  // The emblem the program carries, at the large and the small icon size, for the title bar
  // and the task bar.
  for (const auto& [which, side] : {std::pair{ICON_BIG, 32}, std::pair{ICON_SMALL, 16}}) {
    // The icon shown and the one WM_GETICON returns must be the same handle, so a caller that asks
    // by message gets the emblem whose size is measured here.
    HICON icon = platform::testing::ShownIcon(window_, which);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, which, 0)), icon);
    const auto pixels = platform::testing::IconPixels(icon);
    EXPECT_EQ(pixels.width, side);
    EXPECT_EQ(pixels.height, side);
  }
  RECT rect = {};
  GetWindowRect(window_, &rect);
  // The centre is taken from the work area, not the whole monitor: 1920 by 1040 gives (960, 520),
  // whereas the monitor's 1080 rows would give 540. The tolerance of 1 absorbs the halves that
  // integer division drops.
  EXPECT_NEAR((rect.left + rect.right) / 2, (kWorkArea.left + kWorkArea.right) / 2, 1);
  EXPECT_NEAR((rect.top + rect.bottom) / 2, (kWorkArea.top + kWorkArea.bottom) / 2, 1);
  EXPECT_NE(Named<ui::Button>(L"btn_game"), nullptr);
  EXPECT_NE(Named<ui::TabBox>(L"tab_assets"), nullptr);
  // Until the update machine first reports, the button waits.
  EXPECT_EQ(TextId(L"btn_game"), L"STRING_START_GAME");
  EXPECT_FALSE(Enabled(L"btn_game"));
}

TEST_F(MainFormTest, ShowMainBringsBackAHiddenOrMinimisedWindow) {
  // Send returns once the window has handled the message, so visibility can be read at once. Both
  // parameters stay 0, which for ShowMain means that no check is asked for.
  Send(LauncherMessage::HideToTray);
  EXPECT_FALSE(IsWindowVisible(window_));
  Send(LauncherMessage::ShowMain);
  EXPECT_TRUE(IsWindowVisible(window_));

  ShowWindow(window_, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window_));
  Send(LauncherMessage::ShowMain);
  EXPECT_FALSE(IsIconic(window_));
  EXPECT_EQ(GetForegroundWindow(), window_);
}

TEST_F(MainFormTest, ARepeatedExitStopsLongWorkThenClosesOnceAndEndsTheUiLoop) {
  // Posted, not sent, so that two exits can wait in the queue together and the test does not block
  // on a window that is about to go.
  PostMessageW(window_, LauncherMessage::ExitLauncher, 0, 0);
  PostMessageW(window_, LauncherMessage::ExitLauncher, 0, 0);
  // The loop takes posted messages and its own tasks in turns: the exits have arrived once the
  // loop has run a task after them that sees the flag.
  bool cancelled = false;
  // The bound of 100 turns makes a missing cancel fail the test instead of hanging it. The flag is
  // read inside the UI task, so it is seen in order with the messages that thread has handled.
  for (int turn = 0; turn < 100 && !cancelled; ++turn) ui_.RunAndWait([&] { cancelled = CancelRequested; });
  EXPECT_TRUE(cancelled);
  // A third exit arrives while the close is under way: the manual clock has not moved yet, and
  // Exited is what advances it past the fade.
  PostMessageW(window_, LauncherMessage::ExitLauncher, 0, 0);
  ASSERT_TRUE(Exited());
  EXPECT_EQ(model_.MainWindow(), nullptr);
  EXPECT_EQ(GetPropW(window_, kLauncherWindowProperty), nullptr);
}

TEST_F(MainFormTest, TheSystemCloseMessageEndsTheUiLoopToo) {
  PostMessageW(window_, WM_CLOSE, 0, 0);
  // Exited is not used because the clock must not be needed here: WM_CLOSE ends the loop with no
  // frame run. The result goes into exited_ by hand, since TearDown would otherwise queue its
  // shutdown on a loop that no longer runs.
  exited_ = ui_.LoopEnded();
  ASSERT_TRUE(exited_);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(model_.MainWindow(), nullptr);
}

// The tray's double click, a second instance's request: a check starts only while none runs;
// the window shows in any case.
TEST_F(MainFormTest, ShowMainStartsTheAskedCheckOnlyWhileTheMachineIsIdle) {
  // The last two inputs are the message's parameters: check is 0 for none, 1 for the game check
  // and 2 for the launcher's, and enterGame asks to play afterwards. machineStarted defaults to
  // true, so just the row about the first check has to give it.
  struct Case {
    const char* name;
    int32_t id;
    int32_t stage;
    WPARAM check;
    LPARAM enterGame;
    std::vector<int32_t> started;
    bool entersGame;
    bool machineStarted = true;
  };
  // No state, ready to play and a failure count as idle; downloading and preparing do not. Wanting
  // to play counts only along with a check that starts: the "show only" row passes enterGame 1 and
  // still leaves enterGameAfterCheck false.
  const Case cases[] = {
      {"no state, game check to play", kNoState, kNoState, 1, 1, {kGameStage}, true},
      {"before the launcher's own first check", kNoState, kNoState, 1, 1, {}, false, false},
      {"idle, game check only", kEnterGameStateId, kGameStage, 1, 0, {kGameStage}, false},
      {"after a failure, game check to play", kExceptionStateId, kGameStage, 1, 1, {kGameStage}, true},
      {"idle, launcher check", kEnterGameStateId, kGameStage, 2, 0, {kLauncherStage}, false},
      {"idle, show only", kEnterGameStateId, kGameStage, 0, 1, {}, false},
      {"game files downloading", kDownloadFilesStateId, kGameStage, 1, 1, {}, false},
      {"launcher check running", kPrepareStateId, kLauncherStage, 1, 1, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one window and one model, so what an earlier row recorded or set is put back
    // before the next message.
    checksStarted_.clear();
    model_.enterGameAfterCheck = false;
    model_.stateMachineStarted = c.machineStarted;
    model_.PublishCurrentState(c.id, c.stage);
    ShowWindow(window_, SW_HIDE);
    Send(LauncherMessage::ShowMain, c.check, c.enterGame);
    // An empty task queued behind whatever the message gave the worker. When it returns,
    // makePrepareState has recorded its stage, and checksStarted_ can be read without a race. The
    // hook returns no state, so no real check begins.
    worker_.RunAndWait();
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_EQ(checksStarted_, c.started);
    EXPECT_EQ(model_.enterGameAfterCheck.load(), c.entersGame);
  }
}

TEST_F(MainFormTest, DoubleClickingTheTrayIconStartsALauncherCheckOnlyWhenNoneRuns) {
  model_.PublishCurrentState(kPrepareStateId, kLauncherStage);
  ShowWindow(window_, SW_HIDE);
  // The mouse message travels in lParam, as the shell's notification icons deliver it.
  Send(LauncherMessage::TrayNotify, 0, WM_LBUTTONDBLCLK);
  worker_.RunAndWait();
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_TRUE(checksStarted_.empty());

  // The same double click with no state published: now the launcher's check starts, which shows
  // that the first half was held back by the running one.
  model_.PublishCurrentState(kNoState, kNoState);
  Send(LauncherMessage::TrayNotify, 0, WM_LBUTTONDBLCLK);
  worker_.RunAndWait();
  EXPECT_EQ(checksStarted_, std::vector<int32_t>{kLauncherStage});
}

// The game may register a window more than once and close it; each live window is answered
// once, and what is not (or no longer) a window is not kept.
TEST_F(MainFormTest, RecordsEachLiveGameWindowOnce) {
  std::vector<HWND> games;
  // The windows are made on the UI thread because Windows lets a window be destroyed only by the
  // thread that created it; the DestroyWindow calls below run there for the same reason.
  ui_.RunAndWait([&games] {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"GameWindowListTest";
    RegisterClassExW(&windowClass);
    for (int i = 0; i < 2; ++i) {
      games.push_back(
          CreateWindowExW(0, L"GameWindowListTest", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
    }
  });
  ASSERT_NE(games[0], nullptr);
  ASSERT_NE(games[1], nullptr);
  const auto registerWindow = [this](HWND game) {
    Send(LauncherMessage::GameRegisterWindow, 0, reinterpret_cast<LPARAM>(game));
  };

  registerWindow(games[0]);
  registerWindow(games[0]);
  // A made-up handle value that stands for no window. Together with the repeated registration
  // above it must leave the list at one entry.
  registerWindow(reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x5000)));
  EXPECT_EQ(model_.GameWindows(), std::vector<HWND>{games[0]});

  ui_.RunAndWait([&games] { DestroyWindow(games[0]); });
  // By the time the second window has registered, the destroyed first one must be gone, so the
  // list holds games[1] alone, not both.
  registerWindow(games[1]);
  EXPECT_EQ(model_.GameWindows(), std::vector<HWND>{games[1]}) << "the closed window left the list";
  ui_.RunAndWait([&games] { DestroyWindow(games[1]); });
}

// The game client asks from its own thread; the replies reach every game window the launcher
// knows, sent from the worker.
TEST_F(MainFormTest, AnswersTheGameClientsQuestionsFromTheWorker) {
  constexpr int32_t kGameThreadId = 7;
  // The kUI loop dispatches window messages. The replies are sent to a window of this thread, so
  // without such a loop the sending worker would wait for good.
  testsupport::RegisteredThread gameThread(kGameThreadId, zbase::MessageLoop::kUI);
  // Static because the window procedure is a lambda without captures and cannot reach a local. It
  // outlives the test, hence the clear before use.
  static std::vector<std::vector<LPARAM>> replies;
  replies.clear();
  HWND game = nullptr;
  gameThread.RunAndWait([&game] {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      // The replies are told apart from ordinary window traffic by number: the expected answers
      // lie between GameRegisterWindow and GamePing. Other messages go to DefWindowProcW, which
      // window creation depends on.
      if (message >= LauncherMessage::GameRegisterWindow && message <= LauncherMessage::GamePing) {
        replies.push_back({static_cast<LPARAM>(message), static_cast<LPARAM>(wParam), lParam});
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    };
    windowClass.lpszClassName = L"GameAnswersTest";
    RegisterClassExW(&windowClass);
    game = CreateWindowExW(0, L"GameAnswersTest", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  });
  ASSERT_NE(game, nullptr);
  HWND launcher = window_;
  // Registration comes first, since replies go to the windows the launcher knows; a question asked
  // before it would have no one to answer.
  gameThread.RunAndWait([launcher, game] {
    SendMessageW(launcher, LauncherMessage::GameRegisterWindow, 0, reinterpret_cast<LPARAM>(game));
    for (UINT question : {LauncherMessage::GameQueryPreDownload, LauncherMessage::GameQueryPreDownloadSize,
                          LauncherMessage::GameQueryPreDownloadSpeed, LauncherMessage::GamePing}) {
      SendMessageW(launcher, question, 0, 0);
    }
  });
  // Waits for the reply tasks queued on the worker. After that the game window is destroyed on its
  // own thread, and nothing writes to replies while it is compared.
  worker_.RunAndWait();
  gameThread.RunAndWait([game] { DestroyWindow(game); });
  // The three pre-download questions come back under different message numbers with zero values,
  // as this test sets up no pre-download; a ping is answered with a ping. The order is that of the
  // questions.
  const std::vector<std::vector<LPARAM>> expected = {
      {LauncherMessage::PreDownloadCode, 0, 0},
      {LauncherMessage::PreDownloadSize, 0, 0},
      {LauncherMessage::PreDownloadSpeed, 0, 0},
      {LauncherMessage::GamePing, 0, 0},
  };
  EXPECT_EQ(replies, expected);
}

// Another thread sends a tray-balloon record; only a whole record of the expected kind is read,
// and each text stops at the end of its field.
TEST_F(MainFormTest, ReadsOnlyAWholeTrayBalloonRecordFromAnotherThread) {
  // Static so that the hook, a lambda without captures, can reach it. TearDown puts the hook back
  // to null, so later tests do not call it.
  static std::vector<TrayBalloonRequest> shown;
  shown.clear();
  MainForm::showTrayBalloon = [](HWND, const TrayBalloonRequest& request) { shown.push_back(request); };
  // Sixteen spare bytes let the "longer block" row announce a larger size that is still backed by
  // real memory. The zero fill also terminates the texts written below.
  std::vector<unsigned char> record(TrayBalloonRequest::kRecordSize + 16, 0);
  // Copies raw UTF-16 units, two bytes each, without a terminator. char16_t fixes that width; the
  // emoji in the text takes two units, a surrogate pair.
  const auto put = [&record](size_t offset, const std::u16string& text) {
    std::memcpy(record.data() + offset, text.data(), text.size() * 2);
  };
  put(TrayBalloonRequest::kTitleOffset, u"Corvanth");
  put(TrayBalloonRequest::kTextOffset, u"\u0e1e\u0e23\u0e49\u0e2d\u0e21 ready \U0001F3AE");
  // The value need not be a real window: the record carries it as 8 bytes, and the test asks for
  // it back unchanged.
  const uint64_t flash = 0x1234;
  std::memcpy(record.data() + TrayBalloonRequest::kFlashWindowOffset, &flash, 8);
  struct Case {
    const char* name;
    ULONG_PTR kind;
    DWORD size;
    bool withData;
    bool read;
  };
  // A record is read when its kind is 0, its data is present and its size is at least kRecordSize.
  // One byte less is refused, 16 bytes more are accepted, and a full size with a null pointer is
  // refused.
  const Case cases[] = {
      {"a whole record", 0, TrayBalloonRequest::kRecordSize, true, true},
      {"a longer block", 0, TrayBalloonRequest::kRecordSize + 16, true, true},
      {"another kind", 1, TrayBalloonRequest::kRecordSize, true, false},
      {"one byte short", 0, TrayBalloonRequest::kRecordSize - 1, true, false},
      {"a few bytes", 0, 8, true, false},
      {"no data", 0, TrayBalloonRequest::kRecordSize, false, false},
  };
  testsupport::RegisteredThread sender(9, zbase::MessageLoop::kUI);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    COPYDATASTRUCT data = {c.kind, c.size, c.withData ? record.data() : nullptr};
    HWND launcher = window_;
    // WM_COPYDATA has to be sent, because its block is valid to the receiver only during the call.
    // The hook has therefore run, or been skipped, by the time shown is inspected.
    sender.RunAndWait([&] { SendMessageW(launcher, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)); });
    // An ASSERT, so that shown[0] below is not touched when nothing arrived.
    ASSERT_EQ(shown.size(), c.read ? 1u : 0u);
    if (!c.read) continue;
    EXPECT_EQ(shown[0].title, L"Corvanth");
    EXPECT_EQ(shown[0].text, L"\u0e1e\u0e23\u0e49\u0e2d\u0e21 ready \U0001F3AE");
    EXPECT_EQ(shown[0].soundPath, L"");
    EXPECT_EQ(shown[0].flashWindow, reinterpret_cast<HWND>(flash));
  }

  // Fields filled to their last unit without a terminator.
  std::fill(record.begin(), record.end(), 'A');
  // With each byte set to 'A', every 16-bit unit is 0x4141 and no field contains a zero. A reader
  // looking for a terminator would run on into the next field, so the sizes must equal the fields'
  // own lengths.
  COPYDATASTRUCT data = {0, TrayBalloonRequest::kRecordSize, record.data()};
  shown.clear();
  HWND launcher = window_;
  sender.RunAndWait([&] { SendMessageW(launcher, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title.size(), TrayBalloonRequest::kTitleUnits);
  EXPECT_EQ(shown[0].text.size(), TrayBalloonRequest::kTextUnits);
  EXPECT_EQ(shown[0].soundPath.size(), TrayBalloonRequest::kSoundUnits);
}

// ---- Close questions.

TEST_F(MainFormTest, ClosingWhileNothingRunsExitsWithoutAQuestion) {
  CloseByTheUser();
  EXPECT_TRUE(messageBoxes_.empty());
  ASSERT_TRUE(Exited());
  EXPECT_TRUE(CancelRequested);
}

TEST_F(MainFormTest, WithCloseToHideClosingHidesWithoutAQuestionEvenWhileDownloading) {
  model_.ChangeSettings([](EnvConfig& settings) { settings.closeToHide = true; });
  // A running download would normally raise the question, as the next test shows; closeToHide
  // takes precedence. The cancel flag stays false because hiding must not stop the download.
  model_.PublishCurrentState(kDownloadFilesStateId, kGameStage);
  CloseByTheUser();
  EXPECT_TRUE(messageBoxes_.empty());
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_FALSE(CancelRequested);
}

TEST_F(MainFormTest, ClosingDuringWorkAsksAndKeepsWorkingOnCancel) {
  struct Case {
    const char* name;
    int32_t id;
    int32_t stage;
    bool preDownload;
  };
  // The stage matters as well as the state: kEnterGameStateId is idle in the game stage but counts
  // as work in the launcher stage. In the last row no state is published, so preDownloadExists
  // alone must bring up the question.
  const Case cases[] = {
      {"game files downloading", kDownloadFilesStateId, kGameStage, false},
      {"the launcher's own check", kEnterGameStateId, kLauncherStage, false},
      {"game files applied", kApplyUpdateStateId, kGameStage, false},
      {"a pre-download", kNoState, kNoState, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messageBoxes_.clear();
    model_.PublishCurrentState(c.id, c.stage);
    model_.preDownloadExists = c.preDownload;
    CloseByTheUser();
    ASSERT_EQ(messageBoxes_.size(), 1u);
    EXPECT_EQ(messageBoxes_[0].titleKey, L"STRING_NOTICE");
    EXPECT_EQ(messageBoxes_[0].contentKey, L"STRING_CLOSE_CONFIRM_FOR_DOWNLOAD");
    EXPECT_EQ(messageBoxes_[0].yesKey, L"STRING_CONFIRM");
    EXPECT_EQ(messageBoxes_[0].noKey, L"STRING_CANCEL");
    EXPECT_TRUE(messageBoxes_[0].swapButtonLooks);
    // Answer 0 is cancel and 1, used after the loop, is confirm. The five frames that follow give
    // a wrongly started close the chance to show itself.
    AnswerMessageBox(0);
    Settle(5);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_FALSE(CancelRequested) << "the download goes on";
    EXPECT_EQ(model_.CurrentStateSummary().id, c.id);
  }
  // The request of the last row is still held, so its callback can be answered once more, this
  // time with yes, to show that the same question also leads out.
  AnswerMessageBox(1);
  ASSERT_TRUE(Exited());
}

TEST_F(MainFormTest, TheFirstCloseOfAFirstRunAsksOnceAndTheChoiceToHideIsStored) {
  model_.firstRun = true;
  model_.shutdownOptionsPending = true;
  CloseByTheUser();
  ASSERT_EQ(optionsBoxes_.size(), 1u);
  EXPECT_EQ(optionsBoxes_[0].contentKey, L"STRING_SHUT_OPTION_NOTICE");
  EXPECT_EQ(optionsBoxes_[0].groupName, L"shutdown_options");
  EXPECT_EQ(optionsBoxes_[0].optionKeys,
            (std::vector<std::wstring>{L"STRING_SHUT_OPTION_TRAYICON", L"STRING_SHUT_OPTION_EXIT"}));
  EXPECT_EQ(optionsBoxes_[0].confirmKey, L"STRING_CONFIRM");
  EXPECT_TRUE(IsWindowVisible(window_)) << "nothing happens before the answer";

  // The index follows the order of optionKeys: 0 is the tray icon, 1 is exit.
  AnswerOptionsBox(0);
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_TRUE(model_.Settings().closeToHide);
  // Reads the settings back from disk, so the check after it proves the choice was stored and not
  // just changed in memory.
  ASSERT_TRUE(model_.ReadEnvConfig());
  EXPECT_TRUE(model_.Settings().closeToHide) << "stored in EnvConfig.json";

  // The window is brought back so that the second close has something to hide. The count of option
  // boxes staying at 1 shows that it hid on the stored choice.
  Send(LauncherMessage::ShowMain);
  CloseByTheUser();
  EXPECT_EQ(optionsBoxes_.size(), 1u) << "asked once per first run";
  EXPECT_FALSE(IsWindowVisible(window_));
}

TEST_F(MainFormTest, TheFirstCloseOfAFirstRunExitsWhenTheUserChoosesTo) {
  model_.firstRun = true;
  model_.shutdownOptionsPending = true;
  // Starts from the opposite setting: the false at the end can then come only from the user's
  // answer, not from the fixture's default.
  model_.ChangeSettings([](EnvConfig& settings) { settings.closeToHide = true; });
  CloseByTheUser();
  AnswerOptionsBox(1);
  ASSERT_TRUE(Exited());
  EXPECT_FALSE(model_.Settings().closeToHide);
}

// ---- The main button and the game area.

class GameAreaTest : public MainFormTest {
 protected:
  // Writes into "game", the gamePath the fixture sets. The executable's presence is what makes the
  // game count as installed; its content is a dummy.
  void Installed() { testsupport::WriteFileBytes("game/ZEPH.exe", "game"); }
  // The map without the executable makes an interrupted download, which the button offers to
  // continue.
  void PartialDownload() { testsupport::WriteFileBytes("game/tmp_version_map.txt", "{}"); }
  // Has an effect together with Installed: 1_0_0 on disk against 1_0_1 offered turns the caption
  // to STRING_UPDATE_GAME.
  void UpdateOffered() {
    model_.ChangeVersions([](VersionStrings& versions) {
      versions.localGameVersion = "1_0_0";
      versions.remoteGameVersion = "1_0_1";
    });
  }
};

TEST_F(GameAreaTest, TheButtonFollowsTheUpdateState) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int32_t id;
    int32_t stage;
    const wchar_t* textId;
    bool enabled;
    int32_t page;
    std::vector<int32_t> started;
  };
  // The last column separates offering from starting. Installed with an update offered gives
  // STRING_UPDATE_GAME and one kGameStage check; with autoUpdate off the caption is the same but
  // nothing starts. An earlier error or box holds back an interrupted download in the same way.
  const Case cases[] = {
      {"not installed", [] {}, kNoState, kNoState, L"STRING_GET_GAME", true, MainForm::kAssetSetup, {}},
      // Its first tick begins with the launcher's own check, which would replace any other.
      {"the worker has not begun", [this] {
         PartialDownload();
         model_.stateMachineStarted = false;
       },
       kNoState, kNoState, L"STRING_START_GAME", false, MainForm::kAssetCheck, {}},
      {"the launcher checks itself", [] {}, kPrepareStateId, kLauncherStage, L"STRING_START_GAME", false,
       MainForm::kAssetCheck, {}},
      {"the launcher downloads itself", [] {}, kDownloadFilesStateId, kLauncherStage,
       L"STRING_START_GAME", false, MainForm::kAssetDownload, {}},
      {"game files downloading", [this] { Installed(); }, kDownloadFilesStateId, kGameStage,
       L"STRING_START_GAME", false, MainForm::kAssetDownload, {}},
      {"paused", [this] { paused_ = true; }, kDownloadFilesStateId, kGameStage, L"STRING_DLC_PAUSED",
       false, MainForm::kAssetDownload, {}},
      {"ready to play", [this] { Installed(); }, kEnterGameStateId, kGameStage, L"STRING_START_GAME",
       true, MainForm::kAssetNone, {}},
      {"an interrupted download continues by itself", [this] { PartialDownload(); }, kNoState, kNoState,
       L"STRING_DOWNLOAD_CONTINUE", true, MainForm::kAssetNone, {kGameStage}},
      {"after an update error it waits", [this] {
         PartialDownload();
         model_.updateErrorShown = true;
       },
       kExceptionStateId, kGameStage, L"STRING_DOWNLOAD_CONTINUE", true, MainForm::kAssetNone, {}},
      {"after any box of the run it waits", [this] {
         PartialDownload();
         model_.messageBoxShown = true;
       },
       kNoState, kNoState, L"STRING_DOWNLOAD_CONTINUE", true, MainForm::kAssetNone, {}},
      {"an update starts by itself", [this] {
         Installed();
         UpdateOffered();
       },
       kNoState, kNoState, L"STRING_UPDATE_GAME", true, MainForm::kAssetNone, {kGameStage}},
      {"without automatic updates it waits", [this] {
         Installed();
         UpdateOffered();
         model_.ChangeSettings([](EnvConfig& settings) { settings.autoUpdate = false; });
       },
       kNoState, kNoState, L"STRING_UPDATE_GAME", true, MainForm::kAssetNone, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every condition a row may change is reset here, files included, so the rows do not depend on
    // their order.
    fs::remove_all("game");
    paused_ = false;
    model_.stateMachineStarted = true;
    model_.updateErrorShown = false;
    model_.messageBoxShown = false;
    model_.ChangeSettings([](EnvConfig& settings) { settings.autoUpdate = true; });
    model_.ChangeVersions([](VersionStrings& versions) { versions = VersionStrings(); });
    checksStarted_.clear();
    // Arranged before Enter, because the notice Enter sends is what makes the window look at the
    // files, settings and flags again.
    c.arrange();
    Enter(c.id, c.stage);
    worker_.RunAndWait();
    EXPECT_EQ(TextId(L"btn_game"), c.textId);
    EXPECT_EQ(Enabled(L"btn_game"), c.enabled);
    EXPECT_EQ(AssetPage(), c.page);
    EXPECT_EQ(checksStarted_, c.started);
  }
}

TEST_F(GameAreaTest, TheSetupPageShowsTheInstallFolder) {
  Enter(kNoState, kNoState);
  EXPECT_EQ(Text(L"text_set_path"), L"game");
  EXPECT_EQ(Text(L"text_title"), L"Install location");
}

TEST_F(GameAreaTest, ClicksActOnTheCaptionShown) {
  Installed();
  Enter(kEnterGameStateId, kGameStage);
  ClickOn(L"btn_game");
  worker_.RunAndWait();
  EXPECT_EQ(checksStarted_, std::vector<int32_t>{kGameStage});
  EXPECT_TRUE(model_.enterGameAfterCheck);

  // While the game runs, only the instance box shows.
  checksStarted_.clear();
  // Holding the game's named mutex stands in for a running game. It is closed only after both the
  // worker and the UI thread have caught up, so the click's handling still finds it.
  HANDLE game = CreateMutexW(nullptr, TRUE, kGameInstanceMutex);
  clock_.Advance(std::chrono::seconds(1));  // a second click, not a double click
  ClickOn(L"btn_game");
  worker_.RunAndWait();
  ui_.RunAndWait();
  CloseHandle(game);
  EXPECT_TRUE(checksStarted_.empty());
  ASSERT_EQ(messageBoxes_.size(), 1u);
  EXPECT_EQ(messageBoxes_[0].contentKey, L"STRING_ERROR_EXCEED_MAX_GAME_INSTANCE");
  EXPECT_EQ(messageBoxes_[0].noKey, L"");
}

TEST_F(GameAreaTest, TheDownloadPageShowsProgressSpeedAndTimeLeft) {
  Installed();
  Enter(kDownloadFilesStateId, kGameStage);
  EXPECT_EQ(Text(L"text_download_time"), L"Please wait...");
  const int64_t total = int64_t{2845415833};   // 2.65G
  const int64_t done = int64_t{1288490189};    // 1.20G
  // The total travels in wParam and the bytes done in lParam. The total is above the signed 32-bit
  // limit of 2147483647, so a narrowing to int would show here. 1288490189 / 2845415833 is 0.4528,
  // hence 45.28%.
  Send(LauncherMessage::DownloadProgress, static_cast<WPARAM>(total), static_cast<LPARAM>(done));
  EXPECT_EQ(Text(L"text_download_info"), L"Downloading game: 45.28% ( 1.20G/ 2.65G)");
  EXPECT_NEAR(DownloadBar(), 45.28, 0.01);
  const auto [barWidth, rowWidth] = DownloadBarAndRowWidths();
  // The helper returns -1 for both widths when a control is missing; without this check the
  // equality below would pass on two failures.
  EXPECT_GT(rowWidth, 0);
  EXPECT_EQ(barWidth, rowWidth) << "the bar spans the area";

  // Seconds left and bytes per second: 125 is 2 minutes 5 seconds, and 1572864 / 1048576 is 1.50M.
  Send(LauncherMessage::DownloadSpeed, 125, 1572864);
  EXPECT_EQ(Text(L"text_download_time"), L"Time left: 00:02:05");
  EXPECT_EQ(Text(L"text_download_speed"), L"Speed: 1.50M/S");
  // The -5 passes through an unsigned WPARAM and must be read as signed again, or it would show as
  // an enormous time left.
  Send(LauncherMessage::DownloadSpeed, static_cast<WPARAM>(-5), -4096);
  EXPECT_EQ(Text(L"text_download_speed"), L"Speed: 0.00KB/S") << "a negative speed shows 0";
  EXPECT_EQ(Text(L"text_download_time"), L"Time left: 00:00:00");

  Send(LauncherMessage::DownloadProgress, 100, 101);
  EXPECT_NEAR(DownloadBar(), 45.28, 0.01) << "more done than the total is ignored";
  // Nothing to download must not become a division by zero; the bar goes to 100.
  Send(LauncherMessage::DownloadProgress, 0, 0);
  EXPECT_EQ(DownloadBar(), 100) << "an empty total is complete";

  // The apply: the pause button goes, the bar shows the apply's percent.
  Send(LauncherMessage::CheckProgress, 0, 30);
  EXPECT_EQ(DownloadBar(), 30);
  EXPECT_FALSE(Named<ui::Button>(L"btn_download_ctrl")->IsVisible());
}

TEST_F(GameAreaTest, ALanguageTextIsNeverUsedAsAFormat) {
  Installed();
  Enter(kDownloadFilesStateId, kGameStage);
  // The text holds several conversions. Just the %s is replaced by the progress, while %d, %n, the
  // later %ls and %% stay as written; handing the text to a printf-style function would read
  // arguments that do not exist.
  ui_.RunAndWait([] { ui::LanguageTable::Instance().SetOverride(L"STRING_DOWNLOAD_ASSET", L"%d%n %s of %ls %%"); });
  Send(LauncherMessage::DownloadProgress, 1024 * 1024, 512 * 1024);
  EXPECT_EQ(Text(L"text_download_info"), L"%d%n 50.00% (512.00KB/ 1.00M) of %ls %%");
}

TEST_F(GameAreaTest, PauseAndContinueAreClickedAndTheCaptionComesBack) {
  Installed();
  Enter(kDownloadFilesStateId, kGameStage);
  auto* button = Named<ui::Button>(L"btn_download_ctrl");
  ASSERT_NE(button, nullptr);
  RECT before = {};
  ui_.RunAndWait([&] { before = button->GetPosition(); });
  // Makes the pauseDownloads hook wait on the worker, which opens a gap between the click and its
  // confirmation. The check inside that gap is an EXPECT, so the event is set again even when it
  // fails.
  ResetEvent(pauseRelease_);
  ClickOn(L"btn_download_ctrl");
  EXPECT_FALSE(Enabled(L"btn_download_ctrl")) << "until the worker confirms";

  // The worker pauses and confirms.
  SetEvent(pauseRelease_);
  // The worker first, then the UI thread: the confirmation travels in that direction, and the
  // reverse order could read the window before it arrives.
  worker_.RunAndWait();
  ui_.RunAndWait();
  EXPECT_EQ(pauseRequests_, 1);
  EXPECT_TRUE(Enabled(L"btn_download_ctrl"));
  EXPECT_EQ(TextId(L"btn_game"), L"STRING_DLC_PAUSED");
  EXPECT_EQ(Text(L"btn_download_ctrl"), L"\u25b6");
  EXPECT_EQ(Text(L"text_download_speed"), L"Speed: 0.00KB/S");
  // If a repeat were treated as a new pause, the paused caption could be remembered as the one to
  // restore; the check after the second click would then fail.
  Send(LauncherMessage::PauseChanged, 0, 1);
  EXPECT_EQ(TextId(L"btn_game"), L"STRING_DLC_PAUSED") << "a repeated notice changes nothing";
  Settle(2);
  RECT after = {};
  // The caption changes from two bars to a triangle, and the button's size must not follow the
  // glyph's width.
  ui_.RunAndWait([&] { after = button->GetPosition(); });
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);

  // Continued by a second click.
  clock_.Advance(std::chrono::seconds(1));
  ClickOn(L"btn_download_ctrl");
  worker_.RunAndWait();
  ui_.RunAndWait();
  EXPECT_FALSE(paused_);
  EXPECT_EQ(TextId(L"btn_game"), L"STRING_START_GAME") << "the caption from before the pause";
  EXPECT_EQ(Text(L"btn_download_ctrl"), L"\u275a\u275a");
  EXPECT_TRUE(Enabled(L"btn_download_ctrl"));
}

TEST_F(GameAreaTest, TheTurkishProgressPutsThePercentSignFirst) {
  Installed();
  model_.ChangeSettings([](EnvConfig& settings) { settings.languageType = 10; });
  Enter(kDownloadFilesStateId, kGameStage);
  // Reduces the sentence to its placeholder, so the comparison covers just the figures: half of 1
  // MiB reads %50.00, not 50.00%.
  ui_.RunAndWait([] { ui::LanguageTable::Instance().SetOverride(L"STRING_DOWNLOAD_ASSET", L"%ls"); });
  Send(LauncherMessage::DownloadProgress, 1024 * 1024, 512 * 1024);
  EXPECT_EQ(Text(L"text_download_info"), L"%50.00 (512.00KB/ 1.00M)");
}

// What a person sees at a first run, while downloading and when the game is ready, in scripts
// that need their own fonts and shaping. CORVANTH_LOOK_DIR names a folder to keep the pictures.
TEST_F(GameAreaTest, IsPaintedAtFirstRunWhileDownloadingAndWhenReady) {
  const char* lookDir = std::getenv("CORVANTH_LOOK_DIR");
  const std::string folder = lookDir ? lookDir : testsupport::TestDir();
  const auto look = [&](const std::string& name) {
    // Sending WM_PAINT paints the window within this task, so the picture written afterwards shows
    // the current state and not an earlier frame.
    ui_.RunAndWait([this] {
      InvalidateRect(window_, nullptr, FALSE);
      SendMessageW(window_, WM_PAINT, 0, 0);
    });
    EXPECT_TRUE(platform::testing::WritePresentedPng(window_, folder + "/" + name + ".png")) << name;
  };
  struct Language {
    const wchar_t* code;
    const char* name;
    const wchar_t* install;
  };
  const Language languages[] = {{L"en", "en", L"Install"},
                                {L"th", "th", L"\u0e15\u0e34\u0e14\u0e15\u0e31\u0e49\u0e07"},
                                {L"ar", "ar", L"\u062a\u062b\u0628\u064a\u062a"},
                                {L"ja", "ja", L"\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb"}};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.name);
    ui_.RunAndWait([this, &language] { model_.ApplyLanguageChange(language.code); });
    // Removes the executable the previous language's round installed; otherwise the button would
    // no longer offer the install.
    fs::remove_all("game");
    Enter(kNoState, kNoState);
    Settle(5);
    EXPECT_EQ(Text(L"btn_game"), language.install);
    look(std::string("first_run-") + language.name);

    Installed();
    Enter(kDownloadFilesStateId, kGameStage);
    Send(LauncherMessage::DownloadProgress, static_cast<WPARAM>(int64_t{2845415833}), 1288490189);
    Send(LauncherMessage::DownloadSpeed, 4000, 3 * 1024 * 1024);
    // Looks for the percentage alone, since the words around it differ by language.
    EXPECT_NE(Text(L"text_download_info").find(L"45.28%"), std::wstring::npos);
    look(std::string("downloading-") + language.name);

    Enter(kEnterGameStateId, kGameStage);
    look(std::string("ready-") + language.name);
  }
}

}  // namespace

namespace {

// The settings button opens the settings window over the main window, and again after it has
// closed.
TEST_F(MainFormTest, TheSettingsButtonOpensTheSettingsWindowEachTime) {
  ConnectSettingsWindow(model_);
  // The second round shows that closing the first settings window leaves nothing behind that
  // blocks opening another.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ClickOn(L"btn_settings");
    Settle();
    HWND settings = FindWindowW(SettingForm::kClassName, nullptr);
    ASSERT_NE(settings, nullptr);
    // The main window is disabled while the settings are open, which makes them modal; it must be
    // enabled again after the close.
    EXPECT_FALSE(IsWindowEnabled(window_));
    PostMessageW(settings, WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle();
    Settle();
    EXPECT_FALSE(IsWindow(settings));
    EXPECT_TRUE(IsWindowEnabled(window_));
  }
  // The hook is static and was connected with this test's model, which dies with the fixture.
  // TearDown does not clear it, so it is cleared here before another test can call it.
  MainForm::openSettingsWindow = nullptr;
}

}  // namespace
