#include "launcher/windows/main_form.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/patch/cancel_requested.h"
#include "launcher/update/state.h"
#include "tests/launcher_windows/ui_thread.h"
#include "tests/support/registered_thread.h"

namespace {

class MainFormTest : public testing::Test {
 protected:
  void SetUp() override {
    CancelRequested = false;
    ui_.RunAndWait([this] {
      MainForm* form = MainForm::Create(model_);
      ASSERT_NE(form, nullptr);
      form->Show();
      window_ = form->handle();
    });
  }
  void TearDown() override {
    if (IsWindow(window_)) ui_.RunAndWait([this] { DestroyWindow(window_); });
    CancelRequested = false;
  }

  LauncherData model_;
  windowstest::UiThread ui_;
  HWND window_ = nullptr;
};

TEST_F(MainFormTest, IsThePlainLauncherWindowMarkedForASecondInstance) {
  wchar_t className[32] = {};
  GetClassNameW(window_, className, 32);
  EXPECT_STREQ(className, L"Launcher");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)) & 0xCE0000u, 0xCE0000u);
  EXPECT_FALSE(GetWindowLongPtrW(window_, GWL_STYLE) & WS_MAXIMIZEBOX);
  EXPECT_TRUE(GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_EQ(model_.MainWindow(), window_);
  EXPECT_EQ(GetPropW(window_, kLauncherWindowProperty), window_);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(GetForegroundWindow(), window_);
}

TEST_F(MainFormTest, ShowMainBringsBackAHiddenOrMinimisedWindow) {
  SendMessageW(window_, LauncherMessage::HideToTray, 0, 0);
  EXPECT_FALSE(IsWindowVisible(window_));
  SendMessageW(window_, LauncherMessage::ShowMain, 0, 0);
  EXPECT_TRUE(IsWindowVisible(window_));

  ShowWindow(window_, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window_));
  SendMessageW(window_, LauncherMessage::ShowMain, 0, 0);
  EXPECT_FALSE(IsIconic(window_));
  EXPECT_EQ(GetForegroundWindow(), window_);
}

TEST_F(MainFormTest, ExitStopsLongWorkThenClosesAndEndsTheUiLoop) {
  PostMessageW(window_, LauncherMessage::ExitLauncher, 0, 0);
  ASSERT_TRUE(ui_.LoopEnded());
  EXPECT_TRUE(CancelRequested);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(model_.MainWindow(), nullptr);
}

TEST_F(MainFormTest, TheSystemCloseEndsTheUiLoopToo) {
  PostMessageW(window_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(ui_.LoopEnded());
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(model_.MainWindow(), nullptr);
}

// The tray menu's "check and play" and a second instance's request: a check starts only while
// none runs; the window shows in any case.
TEST_F(MainFormTest, ShowMainStartsTheAskedCheckOnlyWhileTheMachineIsIdle) {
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
  testsupport::RegisteredThread worker(kMiscThreadId, zbase::MessageLoop::kDefault);
  std::vector<int32_t> started;
  ModelHooks hooks;
  hooks.makePrepareState = [&started](int32_t stage) -> std::unique_ptr<State> {
    started.push_back(stage);
    return nullptr;
  };
  model_.SetHooks(hooks);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    started.clear();
    model_.enterGameAfterCheck = false;
    model_.stateMachineStarted = c.machineStarted;
    model_.PublishCurrentState(c.id, c.stage);
    ShowWindow(window_, SW_HIDE);
    SendMessageW(window_, LauncherMessage::ShowMain, c.check, c.enterGame);
    worker.RunAndWait();
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(model_.enterGameAfterCheck.load(), c.entersGame);
  }
}

// The game may register a window more than once and close it; each live window is answered
// once, and what is not (or no longer) a window is not kept.
TEST_F(MainFormTest, RecordsEachLiveGameWindowOnce) {
  std::vector<HWND> games;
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
    SendMessageW(window_, LauncherMessage::GameRegisterWindow, 0, reinterpret_cast<LPARAM>(game));
  };

  registerWindow(games[0]);
  registerWindow(games[0]);
  registerWindow(reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x5000)));
  EXPECT_EQ(model_.GameWindows(), std::vector<HWND>{games[0]});

  ui_.RunAndWait([&games] { DestroyWindow(games[0]); });
  registerWindow(games[1]);
  EXPECT_EQ(model_.GameWindows(), std::vector<HWND>{games[1]}) << "the closed window left the list";
  ui_.RunAndWait([&games] { DestroyWindow(games[1]); });
}

// The game client asks from its own process; the replies reach every game window the launcher
// knows, from the worker.
TEST_F(MainFormTest, AnswersTheGameClientsQuestionsWithoutAPreDownload) {
  constexpr int32_t kGameThreadId = 7;
  testsupport::RegisteredThread worker(kMiscThreadId, zbase::MessageLoop::kDefault);
  testsupport::RegisteredThread gameThread(kGameThreadId, zbase::MessageLoop::kUI);
  static std::vector<std::vector<LPARAM>> replies;
  replies.clear();
  HWND game = nullptr;
  gameThread.RunAndWait([&game] {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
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
  SendMessageW(window_, LauncherMessage::GameRegisterWindow, 0, reinterpret_cast<LPARAM>(game));

  for (UINT question : {LauncherMessage::GameQueryPreDownload, LauncherMessage::GameQueryPreDownloadSize,
                        LauncherMessage::GameQueryPreDownloadSpeed, LauncherMessage::GamePing}) {
    SendMessageW(window_, question, 0, 0);
  }
  worker.RunAndWait();
  gameThread.RunAndWait([game] { DestroyWindow(game); });
  const std::vector<std::vector<LPARAM>> expected = {
      {LauncherMessage::PreDownloadCode, 0, 0},
      {LauncherMessage::PreDownloadSize, 0, 0},
      {LauncherMessage::PreDownloadSpeed, 0, 0},
      {LauncherMessage::GamePing, 0, 0},
  };
  EXPECT_EQ(replies, expected);
}

}  // namespace
