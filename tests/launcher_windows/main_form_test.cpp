#include "launcher/windows/main_form.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/engine/cancel_requested.h"
#include "tests/launcher_windows/ui_thread.h"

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

TEST_F(MainFormTest, RecordsTheGameClientsWindows) {
  HWND game = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x5000));
  SendMessageW(window_, LauncherMessage::GameRegisterWindow, 0, reinterpret_cast<LPARAM>(game));
  EXPECT_EQ(model_.GameWindows(), std::vector<HWND>{game});
}

}  // namespace
