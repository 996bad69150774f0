/*
 * Drives the model's disk space checks and box requests with simulated drives, and inspects the
 * requests instead of showing windows. The model is called on the test thread, its hooks record
 * what arrives on the UI thread, and Boxes() lets that thread catch up before the records are
 * read. Language texts come from a map that tests fill before the call that needs them.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "launcher/core/launcher_data.h"
#include "platform/testing/files.h"
#include "tests/support/registered_thread.h"

namespace {

using testsupport::RegisteredThread;

constexpr uint64_t kGiB = 1024ull * 1024 * 1024;

// A model whose boxes are recorded on the UI thread and whose language table holds `texts_`.
class DialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    ModelHooks hooks;
    // The map is searched at call time, so texts added after SetUp are found. A missing key comes
    // back as itself, which lets tests run without any texts.
    hooks.languageText = [this](const std::wstring& key) {
      auto text = texts_.find(key);
      return text == texts_.end() ? key : text->second;
    };
    hooks.showMessageBox = [this](const MessageBoxRequest& request) {
      // Guards the hand-over between threads: the model is called from the test thread, yet the
      // request must arrive on the UI thread.
      EXPECT_EQ(GetCurrentThreadId(), ui_.thread_id());
      boxes_.push_back(request);
    };
    hooks.showOptionsBox = [this](const OptionsBoxRequest& request) { optionBoxes_.push_back(request); };
    model_.SetHooks(hooks);
    // The launcher runs from Z:; the test's own drive has room unless a test says otherwise.
    platform::testing::SetDiskSpace(L'Z', 100 * kGiB, 50 * kGiB);
    // The game path below is on this drive, so by default both drives pass and a test lowers just
    // the one it is about.
    platform::testing::SetDiskSpace(L'C', 100 * kGiB, 50 * kGiB);
    SetGamePath(L"C:\\Games\\Corvanth");
  }

  void SetGamePath(const std::wstring& path) {
    model_.ChangeSettings([&](EnvConfig& settings) { settings.gamePath = path; });
  }

  // The requests the UI thread has been handed so far.
  std::vector<MessageBoxRequest> Boxes() {
    // The hooks fill the vectors on the other thread, so reading them before this wait could miss
    // a request or race with it.
    ui_.RunAndWait();
    return boxes_;
  }

  std::map<std::wstring, std::wstring> texts_;
  LauncherData model_;
  RegisteredThread ui_{kMainThreadId, zbase::MessageLoop::kDefault};
  std::vector<MessageBoxRequest> boxes_;
  std::vector<OptionsBoxRequest> optionBoxes_;
};

TEST_F(DialogsTest, TooLittleRoomOnTheGameDriveAsksOnceAndTheAnswerReachesTheCallback) {
  // A translator's text is never a format: "%s" and "%n" stay as they are.
  texts_[L"STRING_ERROR_NEED_DISKSPACE_R"] = L"Need{p2} on {p1}: (%s%n) {p1}";
  // Both drives are below the 4 GiB needed, so a single box naming C proves that the game drive is
  // checked first and ends the check.
  platform::testing::SetDiskSpace(L'C', 100 * kGiB, 3 * kGiB);
  platform::testing::SetDiskSpace(L'Z', 100 * kGiB, 1 * kGiB);
  std::vector<int32_t> answers;

  EXPECT_FALSE(model_.CheckDiskSpaceForUpdate([&](int32_t answer) { answers.push_back(answer); }));
  const std::vector<MessageBoxRequest> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u) << "the launcher drive is not examined once the game drive asked";
  EXPECT_EQ(boxes[0].titleKey, L"STRING_ERROR_NOTICE");
  // The key is empty because the placeholders are already filled in and the finished text travels
  // in contentText.
  EXPECT_EQ(boxes[0].contentKey, L"");
  // The size carries its own leading space, so "Need{p2}" becomes "Need 4.00G". {p1} is filled in
  // at both places.
  EXPECT_EQ(boxes[0].contentText, L"Need 4.00G on C: (%s%n) C");
  EXPECT_EQ(boxes[0].noKey, L"STRING_CANCEL");
  EXPECT_EQ(boxes[0].yesKey, L"STRING_DOWNLOAD_CONTINUE");
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].model, &model_);
  // The answer is passed on unchanged, 1 or 0, and the request can be answered more than once.
  boxes[0].callback(1);
  boxes[0].callback(0);
  EXPECT_EQ(answers, (std::vector<int32_t>{1, 0}));
  EXPECT_FALSE(model_.messageBoxShown) << "the question is not a plain box";
}

TEST_F(DialogsTest, TheLauncherDriveIsAskedAboutWhenTheGameDriveHasRoom) {
  texts_[L"STRING_ERROR_NEED_DISKSPACE_R"] = L"{p1}:{p2}";
  // One byte short of the limit is refused, though the box still shows the rounded 4.00G. C keeps
  // its 50 GiB from SetUp, so the question can only be about Z.
  platform::testing::SetDiskSpace(L'Z', 100 * kGiB, 4 * kGiB - 1);
  EXPECT_FALSE(model_.CheckDiskSpaceForUpdate(nullptr));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(boxes_[0].contentText, L"Z: 4.00G");

  // Drops the first question, so that the emptiness checked below speaks for the second check
  // alone.
  boxes_.clear();
  platform::testing::SetDiskSpace(L'Z', 100 * kGiB, 4 * kGiB);
  EXPECT_TRUE(model_.CheckDiskSpaceForUpdate(nullptr));
  EXPECT_TRUE(Boxes().empty()) << "4 GiB exactly is room enough";
}

TEST_F(DialogsTest, ADriveWhoseRoomCannotBeToldGivesANoticeAndTheCheckGoesOn) {
  // A network share has no drive letter to look up. The check reports that and moves on to Z,
  // which has room, so the result is true.
  SetGamePath(L"\\\\server\\share\\Corvanth");
  bool called = false;
  EXPECT_TRUE(model_.CheckDiskSpaceForUpdate([&](int32_t) { called = true; }));
  const std::vector<MessageBoxRequest> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].titleKey, L"STRING_ERROR_NOTICE");
  EXPECT_EQ(boxes[0].contentKey, L"STRING_ERROR_INVALID_DISKSPACE");
  EXPECT_EQ(boxes[0].noKey, L"");
  EXPECT_EQ(boxes[0].yesKey, L"STRING_CONFIRM");
  // The notice asks nothing: it has a single button and does not carry the caller's callback,
  // which therefore stays uncalled.
  EXPECT_FALSE(boxes[0].callback);
  EXPECT_FALSE(called);
  EXPECT_TRUE(model_.messageBoxOpen);
  EXPECT_TRUE(model_.messageBoxShown);
}

TEST_F(DialogsTest, TheInstallQuestionFillsItsOnePlaceholderAndCopiesTheRest) {
  // Only the first %s is replaced; the second, %d, %% and %n are copied literally. The size's
  // leading space follows the one in the text, hence two spaces after "need".
  texts_[L"STRING_ERROR_NEED_DISKSPACE"] = L"%d%% used; need %s, not %s %n";
  platform::testing::SetDiskSpace(L'C', 100 * kGiB, 0);
  EXPECT_FALSE(model_.CheckDiskSpaceForInstall(nullptr));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(boxes_[0].contentText, L"%d%% used; need  4.00G, not %s %n");
  EXPECT_EQ(boxes_[0].noKey, L"");
  EXPECT_EQ(boxes_[0].yesKey, L"STRING_CONFIRM");
}

TEST_F(DialogsTest, BoxRequestsCarryTheirKeysToTheUiThread) {
  model_.ShowMessageBox(nullptr, L"STRING_UPDATE_NOTICE", L"STRING_UPDATE_LAUNCHER", L"STRING_CANCEL",
                        L"STRING_CONFIRM", nullptr, true);
  model_.ShowOptionsBox(L"STRING_SHUT_OPTION_NOTICE", L"shut", {L"STRING_HIDE", L"STRING_EXIT"}, L"STRING_CONFIRM",
                        [](int32_t) {});
  // Both requests were made before this wait, so it also makes optionBoxes_ ready to read below.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(boxes_[0].titleKey, L"STRING_UPDATE_NOTICE");
  EXPECT_EQ(boxes_[0].contentKey, L"STRING_UPDATE_LAUNCHER");
  EXPECT_TRUE(boxes_[0].swapButtonLooks);
  EXPECT_TRUE(model_.messageBoxOpen);
  EXPECT_TRUE(model_.messageBoxShown);

  ASSERT_EQ(optionBoxes_.size(), 1u);
  const OptionsBoxRequest& options = optionBoxes_[0];
  EXPECT_EQ(options.owner, nullptr);
  EXPECT_EQ(options.model, &model_);
  EXPECT_EQ(options.contentKey, L"STRING_SHUT_OPTION_NOTICE");
  EXPECT_EQ(options.groupName, L"shut");
  EXPECT_EQ(options.optionKeys, (std::vector<std::wstring>{L"STRING_HIDE", L"STRING_EXIT"}));
  // The call names no selection, so the first option is the preset one.
  EXPECT_EQ(options.selected, 0);
  EXPECT_EQ(options.confirmKey, L"STRING_CONFIRM");
  EXPECT_TRUE(options.callback);
}

TEST_F(DialogsTest, WithoutALanguageTableATextIsItsKey) {
  // This model has no hooks set, so the key itself is returned, the same result as for a key the
  // table lacks.
  LauncherData bare;
  EXPECT_EQ(bare.LanguageText(L"STRING_ERROR_UPDATE"), L"STRING_ERROR_UPDATE");
  texts_[L"STRING_ERROR_UPDATE"] = L"Update failed";
  EXPECT_EQ(model_.LanguageText(L"STRING_ERROR_UPDATE"), L"Update failed");
}

}  // namespace
