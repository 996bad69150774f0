#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/windows/box_presenter.h"
#include "launcher/windows/box_testing.h"
#include "tests/launcher_windows/ui_thread.h"
#include "tests/platform/window_helpers.h"

namespace {

using launcher_testing::OpenMessageBoxes;
using launcher_testing::OpenOptionsBoxes;

// A main window on the launcher's UI thread that logs its notices, and the answers the boxes
// give, with the thread each arrived on.
class Boxes : public testing::Test {
 protected:
  void SetUp() override {
    ui_.RunAndWait([this] {
      mainWindow_ = windows_.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
      model_.SetMainWindow(mainWindow_);
      uiThread_ = GetCurrentThreadId();
    });
  }
  void TearDown() override {
    ui_.RunAndWait([this] { DestroyWindow(mainWindow_); });
  }

  std::function<void(int)> Recorder() {
    return [this](int result) {
      answers_.push_back(result);
      answerThreads_.push_back(GetCurrentThreadId());
    };
  }

  MessageBoxRequest Request() {
    MessageBoxRequest request;
    request.model = &model_;
    request.titleKey = L"STRING_ERROR_NOTICE";
    request.contentText = L"Connection failed";
    request.detailText = L"https://127.0.0.1/get/urls";
    request.noKey = L"STRING_CANCEL";
    request.yesKey = L"STRING_ERROR_RETRY";
    request.callback = Recorder();
    return request;
  }

  // Shows the request on the UI thread and returns the box it opened.
  HWND Show(const MessageBoxRequest& request) {
    model_.messageBoxOpen = true;
    ui_.RunAndWait([&] { ShowMessageBoxRequest(request); });
    std::vector<MessageBoxView> boxes = OpenMessageBoxes();
    return boxes.empty() ? nullptr : boxes.back().window;
  }

  // Lets the answers posted to the UI thread run.
  void Settle() {
    ui_.RunAndWait([] {});
  }

  int RefreshNotices() const {
    int count = 0;
    for (UINT message : windows_.MessagesOf(mainWindow_)) count += message == LauncherMessage::RefreshTexts;
    return count;
  }

  LauncherData model_;
  platformtest::LoggingWindowClass windows_;
  windowstest::UiThread ui_;
  HWND mainWindow_ = nullptr;
  DWORD uiThread_ = 0;
  std::vector<int> answers_;           // written on the UI thread, read after Settle
  std::vector<DWORD> answerThreads_;
};

TEST_F(Boxes, AMessageBoxShowsKeysOrLiteralTextsOverTheDisabledMainWindow) {
  HWND box = Show(Request());
  ASSERT_NE(box, nullptr);
  MessageBoxView view = OpenMessageBoxes().back();
  EXPECT_EQ(view.owner, mainWindow_);
  EXPECT_EQ(view.title, (BoxText{true, L"STRING_ERROR_NOTICE"}));
  EXPECT_EQ(view.content, (BoxText{false, L"Connection failed"}));
  EXPECT_EQ(view.detail, (BoxText{false, L"https://127.0.0.1/get/urls"}));
  EXPECT_EQ(view.noButton, (BoxText{true, L"STRING_CANCEL"}));
  EXPECT_EQ(view.yesButton, (BoxText{true, L"STRING_ERROR_RETRY"}));
  EXPECT_FALSE(IsWindowEnabled(mainWindow_));

  launcher_testing::PressBoxButton(box, kBoxYes);
  Settle();
  EXPECT_EQ(answers_, std::vector<int>{1});
  EXPECT_EQ(answerThreads_, std::vector<DWORD>{uiThread_});
  EXPECT_TRUE(OpenMessageBoxes().empty());
  EXPECT_FALSE(IsWindow(box));
  EXPECT_TRUE(IsWindowEnabled(mainWindow_));
  EXPECT_FALSE(model_.messageBoxOpen);
  EXPECT_EQ(RefreshNotices(), 1);
}

TEST_F(Boxes, EveryOtherWayOutAnswersZeroOnce) {
  for (int way = 0; way < 4; ++way) {
    HWND box = Show(Request());
    ASSERT_NE(box, nullptr);
    switch (way) {
      case 0: launcher_testing::PressBoxButton(box, kBoxNo); break;
      case 1: launcher_testing::PressBoxButton(box, kBoxCloseButton); break;
      case 2: launcher_testing::PressBoxButton(box, kBoxEscape); break;
      case 3: launcher_testing::CloseBoxBySystem(box); break;
    }
    launcher_testing::PressBoxButton(box, kBoxYes);  // the box is gone: no second answer
    Settle();
    EXPECT_EQ(answers_, std::vector<int>{0}) << "way " << way;
    answers_.clear();
  }
  EXPECT_EQ(RefreshNotices(), 4);
}

TEST_F(Boxes, LiteralButtonsCountOnlyWithoutKeysAndAnEmptyOneIsHidden) {
  MessageBoxRequest request = Request();
  request.noKey.clear();
  request.yesKey.clear();
  request.noText = L"";
  request.yesText = L"OK";
  HWND box = Show(request);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(OpenMessageBoxes().back().noButton, (BoxText{false, L""}));
  EXPECT_EQ(OpenMessageBoxes().back().yesButton, (BoxText{false, L"OK"}));

  launcher_testing::PressBoxButton(box, kBoxNo);  // hidden: nobody can press it
  Settle();
  EXPECT_TRUE(answers_.empty());
  ASSERT_EQ(OpenMessageBoxes().size(), 1u);
  launcher_testing::PressBoxButton(box, kBoxYes);
  Settle();
  EXPECT_EQ(answers_, std::vector<int>{1});
}

TEST_F(Boxes, ARequestWithoutALiveMainWindowIsDropped) {
  model_.SetMainWindow(nullptr);
  EXPECT_EQ(Show(Request()), nullptr);
  model_.SetMainWindow(reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x7fff0)));  // no window
  EXPECT_EQ(Show(Request()), nullptr);
  Settle();
  EXPECT_TRUE(answers_.empty());
}

TEST_F(Boxes, TheModelsRequestsFromAnyThreadOpenTheBoxesOnTheUiThreadWhileThereIsAMainWindow) {
  ModelHooks hooks;
  hooks.showMessageBox = &ShowMessageBoxRequest;
  hooks.showOptionsBox = &ShowOptionsBoxRequest;
  model_.SetHooks(hooks);

  // From this thread, which is not the UI thread.
  model_.ShowMessageBox(nullptr, L"STRING_ERROR_NOTICE", L"STRING_ERROR_CHECK_GAME_FAILED", L"", L"STRING_CONFIRM",
                        Recorder());
  model_.ShowOptionsBox(L"STRING_SHUT_OPTION_NOTICE", L"shut_option", {L"STRING_EXIT_LAUNCHER"}, L"STRING_CONFIRM",
                        Recorder());
  Settle();
  ASSERT_EQ(OpenMessageBoxes().size(), 1u);
  ASSERT_EQ(OpenOptionsBoxes().size(), 1u);
  const MessageBoxView box = OpenMessageBoxes().back();
  EXPECT_EQ(box.owner, mainWindow_);
  EXPECT_EQ(box.content, (BoxText{true, L"STRING_ERROR_CHECK_GAME_FAILED"}));
  EXPECT_TRUE(model_.messageBoxOpen);
  launcher_testing::PressBoxButton(box.window, kBoxYes);
  launcher_testing::PressBoxButton(OpenOptionsBoxes().back().window, kBoxOk);
  Settle();
  EXPECT_EQ(answers_, (std::vector<int>{1, 0}));
  EXPECT_EQ(answerThreads_, (std::vector<DWORD>{uiThread_, uiThread_}));
  EXPECT_FALSE(model_.messageBoxOpen);

  // Without a main window the requests are dropped and their callbacks never run.
  answers_.clear();
  ui_.RunAndWait([this] { model_.SetMainWindow(nullptr); });
  model_.ShowMessageBox(nullptr, L"STRING_ERROR_NOTICE", L"STRING_ERROR_CHECK_GAME_FAILED", L"", L"STRING_CONFIRM",
                        Recorder());
  model_.ShowOptionsBox(L"STRING_SHUT_OPTION_NOTICE", L"shut_option", {L"STRING_EXIT_LAUNCHER"}, L"STRING_CONFIRM",
                        Recorder());
  Settle();
  EXPECT_TRUE(OpenMessageBoxes().empty());
  EXPECT_TRUE(OpenOptionsBoxes().empty());
  EXPECT_TRUE(answers_.empty());
}

TEST_F(Boxes, TheOptionsBoxAnswersTheChosenOptionOrNothing) {
  OptionsBoxRequest request;
  request.model = &model_;
  request.contentKey = L"STRING_SHUT_OPTION_NOTICE";
  request.groupName = L"shut_option";
  request.optionKeys = {L"STRING_MINIMIZE_TO_TRAY", L"STRING_EXIT_LAUNCHER"};
  request.confirmKey = L"STRING_CONFIRM";
  request.callback = Recorder();

  struct Case {
    int choose;  // -1: none
    int way;     // 0 btn_ok, 1 system close, 2 Escape, 3 btn_close
    std::vector<int> expected;
  } cases[] = {
      {1, 0, {1}}, {-1, 0, {0}}, {1, 1, {1}}, {1, 2, {}}, {0, 3, {}}, {7, 0, {0}},
  };
  for (const Case& c : cases) {
    ui_.RunAndWait([&] { ShowOptionsBoxRequest(request); });
    ASSERT_EQ(OpenOptionsBoxes().size(), 1u);
    OptionsBoxView view = OpenOptionsBoxes().back();
    EXPECT_EQ(view.owner, mainWindow_);
    EXPECT_EQ(view.optionKeys, request.optionKeys);
    EXPECT_EQ(view.selected, 0);
    EXPECT_FALSE(IsWindowEnabled(mainWindow_));
    if (c.choose >= 0) launcher_testing::ChooseOption(view.window, c.choose);
    switch (c.way) {
      case 0: launcher_testing::PressBoxButton(view.window, kBoxOk); break;
      case 1: launcher_testing::CloseBoxBySystem(view.window); break;
      case 2: launcher_testing::PressBoxButton(view.window, kBoxEscape); break;
      case 3: launcher_testing::PressBoxButton(view.window, kBoxCloseButton); break;
    }
    Settle();
    EXPECT_EQ(answers_, c.expected) << "choose " << c.choose << ", way " << c.way;
    EXPECT_TRUE(OpenOptionsBoxes().empty());
    EXPECT_TRUE(IsWindowEnabled(mainWindow_));
    answers_.clear();
  }
}

}  // namespace
