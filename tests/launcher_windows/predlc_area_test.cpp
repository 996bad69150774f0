// The pre-download area as the engine drives it: the pages it selects through an offer, a
// confirmation, the transfers with their progress, a pause and its end and the finish, what the
// user sees at each step, and what a real game client (ZEPH.exe) is told when it asks.
#include "launcher/windows/predlc_area.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <json/json.h>

#include "base/json_file.h"
#include "launcher/update/pre_download_state.h"
#include "launcher/windows/predlc_form.h"
#include "launcher/windows/size_text.h"
#include "launcher/windows/tab_predlc.h"
#include "platform/kernel/paths.h"
#include "platform/testing/presented_windows.h"
#include "tests/launcher_windows/main_form_fixture.h"
#include "tests/launcher_windows/predlc_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using MainComponents::TabPreDlcDownload;
using windowstest::kGiB;
using windowstest::PreDlcAreaTest;
using windowstest::Reply;

// Offered, confirmed, checking, downloading with progress and speed, paused, continued and
// finished: the page and its look at each step, and the game client's answers.
TEST_F(PreDlcAreaTest, FollowsAPreDownloadFromOfferToFinishAndTellsTheGame) {
  model_.PublishCurrentState(kEnterGameStateId, kGameStage);
  EXPECT_EQ(Page(), 0);
  EXPECT_EQ(AskAsTheGame(), Told(0, 0, 0, 0, 0)) << "nothing offered";

  // The idle state's query finds an offer.
  model_.preDownloadSize = 3 * kGiB;
  Select(kPreDownloadPageOffer, 0);
  EXPECT_EQ(Page(), 1);
  EXPECT_EQ(PageText(L"text_info"), LanguageText(L"STRING_PREDLC_BEFORE"));
  EXPECT_NE(ButtonLook().find(L"icon_download"), std::wstring::npos);
  EXPECT_EQ(AskAsTheGame(), Told(1, 0, 0, 0, 0));

  // The machine starts and checks.
  MachineIn(kPreDownloadHostsQuery);
  Select(kPreDownloadPageDownloading, 0);
  EXPECT_EQ(Page(), 2);
  EXPECT_EQ(PageText(L"text_title"), LanguageText(L"STRING_CHECK_ASSET"));
  EXPECT_NE(ButtonLook().find(L"icon_pause"), std::wstring::npos);
  EXPECT_EQ(AskAsTheGame(), Told(3, 0, 0, 0, 0));

  // Its transfers: progress, then the speed, then the page's downloading phase.
  MachineIn(kPreDownloadFiles);
  Send(LauncherMessage::DownloadProgress, static_cast<WPARAM>(3 * kGiB), static_cast<LPARAM>(3 * kGiB / 2));
  Send(LauncherMessage::DownloadSpeed, 4000, 2 * 1024 * 1024);
  Select(kPreDownloadPageDownloading, kPreDownloadTransfersStarted);
  EXPECT_EQ(PageText(L"text_info"), L"50%");
  EXPECT_EQ(PageText(L"text_title"), LanguageText(L"STRING_PREDLC_DOWNLOAD"));
  EXPECT_EQ(DownloadPage()->sizeText, L"( 1.50G/ 3.00G)");
  EXPECT_EQ(DownloadPage()->timeText, L"01:06:40");
  EXPECT_EQ(DownloadPage()->speedText, L" 2.00M/S");
  EXPECT_EQ(AskAsTheGame(), Told(3, 3 * kGiB, 3 * kGiB / 2, 4000, 2 * 1024 * 1024));
  // The game area beside it is not touched by the pre-download's notices.
  EXPECT_EQ(AssetPage(), MainForm::kAssetNone);

  // The title's dots move on the UI ticks.
  const std::wstring downloading = LanguageText(L"STRING_PREDLC_DOWNLOAD");
  for (const wchar_t* dots : {L".", L"..", L"...", L""}) {
    Send(LauncherMessage::UiTick);
    EXPECT_EQ(PageText(L"text_title"), downloading + dots);
  }

  // Paused: the continue look, no speed, and the game hears of it at once and when it asks.
  paused_ = true;
  Send(LauncherMessage::PauseChanged, 0, 1);
  EXPECT_EQ(PageText(L"text_title"), LanguageText(L"STRING_PREDLC_PAUSE"));
  EXPECT_NE(ButtonLook().find(L"icon_continue"), std::wstring::npos);
  EXPECT_EQ(DownloadPage()->speedText, L"0KB/S");
  EXPECT_EQ(DownloadPage()->timeText, L"--:--:--");
  Send(LauncherMessage::UiTick);
  EXPECT_EQ(PageText(L"text_title"), LanguageText(L"STRING_PREDLC_PAUSE")) << "the title rests while paused";
  EXPECT_EQ(AskAsTheGame(), Told(2, 3 * kGiB, 3 * kGiB / 2, 0, 0));

  // Continued: the phase from before the pause.
  paused_ = false;
  Send(LauncherMessage::PauseChanged, 0, 0);
  EXPECT_EQ(PageText(L"text_title"), downloading);
  Send(LauncherMessage::DownloadProgress, static_cast<WPARAM>(3 * kGiB), static_cast<LPARAM>(3 * kGiB));
  EXPECT_EQ(PageText(L"text_info"), L"100%");

  // Finished.
  MachineIn(kPreDownloadIdle);
  Select(kPreDownloadPageFinished, 0);
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(PageText(L"text_info"), LanguageText(L"STRING_PREDLC_FINISH"));
  EXPECT_EQ(AskAsTheGame(), Told(4, 0, 0, 0, 0));
}

// A check that starts stops the transfers: the page stays, paused, and the game hears 2.
TEST_F(PreDlcAreaTest, ACheckThatStopsTheTransfersLeavesThePausedLook) {
  MachineIn(kPreDownloadFiles);
  Select(kPreDownloadPageDownloading, kPreDownloadTransfersStarted);
  Send(LauncherMessage::DownloadSpeed, 10, 1000);
  MachineIn(kPreDownloadIdle);
  model_.PublishCurrentState(kPrepareStateId, kGameStage);
  Select(kPreDownloadPagePaused, kPreDownloadPagePaused);
  EXPECT_EQ(Page(), 2);
  EXPECT_EQ(PageText(L"text_title"), LanguageText(L"STRING_PREDLC_PAUSE"));
  EXPECT_EQ(DownloadPage()->speedText, L"0KB/S");
  EXPECT_EQ(DownloadPage()->timeText, L"--:--:--");
  EXPECT_EQ(AskAsTheGame(), Told(2, 0, 0, 0, 0));
}

TEST_F(PreDlcAreaTest, ProgressFiguresAndPercentFollowTheSizeRule) {
  MachineIn(kPreDownloadFiles);
  Select(kPreDownloadPageDownloading, kPreDownloadTransfersStarted);
  Send(LauncherMessage::DownloadProgress, 1000, 600);
  EXPECT_EQ(DownloadPage()->sizeText, L"( 0.59KB/ 0.98KB)");
  EXPECT_EQ(PageText(L"text_info"), L"60%");
  // More done than the whole: kept, but nothing on screen changes.
  Send(LauncherMessage::DownloadProgress, 1000, 2000);
  EXPECT_EQ(DownloadPage()->doneBytes, 2000);
  EXPECT_EQ(PageText(L"text_info"), L"60%");
  model_.ChangeSettings([](EnvConfig& settings) { settings.languageType = 10; });
  Send(LauncherMessage::DownloadProgress, static_cast<WPARAM>(3 * kGiB), static_cast<LPARAM>(3 * kGiB / 2));
  EXPECT_EQ(PageText(L"text_info"), L"%50");
}

// The size text of the launcher windows, in single precision: G from 2^30, KB below 2^20.
TEST(PreDlcSizeText, PrintsEachRangeInItsUnit) {
  const struct {
    uint64_t bytes;
    const wchar_t* text;
  } cases[] = {
      {0, L" 0.00KB"},           {600, L" 0.59KB"},           {1000, L" 0.98KB"},
      {1048575, L"1024.00KB"},   {1048576, L" 1.00M"},        {uint64_t{3} << 29, L" 1.50G"},
      {uint64_t{3} << 30, L" 3.00G"}, {(uint64_t{1} << 30) - 1, L"1024.00M"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

// Busy: a start is refused with the busy box; a patch request is not busy and the
// confirmation opens.
TEST_F(PreDlcAreaTest, AStartWhileTheMachineChecksIsRefused) {
  Select(kPreDownloadPageOffer, 0);
  model_.PublishCurrentState(kCheckVersionStateId, kGameStage);
  ClickOnPage(L"btn_download_ctrl");
  ASSERT_EQ(messageBoxes_.size(), 1u);
  EXPECT_EQ(messageBoxes_[0].contentKey, L"STRING_ERROR_DLC_OCCUPIED");
  EXPECT_EQ(FindWindowW(PreDlcForm::kClassName, nullptr), nullptr);

  model_.PublishCurrentState(kRequestPatchStateId, kGameStage);
  ClickOnPage(L"btn_download_ctrl");
  EXPECT_NE(FindWindowW(PreDlcForm::kClassName, nullptr), nullptr);
  EXPECT_FALSE(IsWindowEnabled(window_));
}

}  // namespace

namespace {

// What a person sees: the main window with the running pre-download and its pop-up, and the
// confirmation, in English, Thai, Arabic and Japanese. CORVANTH_LOOK_DIR names a folder to keep
// the pictures.
class PreDlcLookTest : public PreDlcAreaTest, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(PreDlcLookTest, IsPaintedInTheUsersLanguage) {
  const char* lookDir = std::getenv("CORVANTH_LOOK_DIR");
  const std::string folder = lookDir ? lookDir : testsupport::TestDir();
  const std::wstring code = GetParam();
  const std::string name(code.begin(), code.end());
  ui_.RunAndWait([this, code] { model_.ApplyLanguageChange(code); });
  if (code == L"ar") model_.ChangeSettings([](EnvConfig& settings) { settings.languageType = 13; });
  model_.preDownloadSize = 2963 * (int64_t{1} << 20);
  const auto paint = [this](HWND window) {
    ui_.RunAndWait([window] {
      InvalidateRect(window, nullptr, FALSE);
      SendMessageW(window, WM_PAINT, 0, 0);
    });
  };

  Select(kPreDownloadPageOffer, 0);
  paint(window_);
  EXPECT_TRUE(platform::testing::WritePresentedPng(window_, folder + "/predlc-offer-" + name + ".png"));

  MachineIn(kPreDownloadFiles);
  Select(kPreDownloadPageDownloading, kPreDownloadTransfersStarted);
  Send(LauncherMessage::DownloadProgress, static_cast<WPARAM>(3 * kGiB), static_cast<LPARAM>(kGiB));
  Send(LauncherMessage::DownloadSpeed, 3725, 3 * 1024 * 1024);
  Send(LauncherMessage::UiTick);
  paint(window_);
  EXPECT_TRUE(platform::testing::WritePresentedPng(window_, folder + "/predlc-main-" + name + ".png"));

  // The pop-up, as the mouse rests on the area.
  TabPreDlcDownload* page = DownloadPage();
  ASSERT_NE(page, nullptr);
  ui_.RunAndWait([page] {
    ui::EventArgs enter;
    std::wstring hint = L"box_hint";
    enter.sender = page->FindMatching(&ui::ExactNameVisitor, &hint, 0);
    page->OnHintEnter(&enter);
  });
  HWND popup = FindWindowW(PreDlcPopupForm::kClassName, nullptr);
  ASSERT_NE(popup, nullptr);
  Settle();
  paint(popup);
  EXPECT_TRUE(platform::testing::WritePresentedPng(popup, folder + "/predlc-popup-" + name + ".png"));
  RECT popupRect = {};
  RECT mainRect = {};
  GetWindowRect(popup, &popupRect);
  GetWindowRect(window_, &mainRect);
  LONG shadowRight = 0;
  ui_.RunAndWait([&] { shadowRight = form_->IsShadowAttached() ? form_->GetShadowPadding().right : 0; });
  EXPECT_EQ(popupRect.right, mainRect.right - shadowRight - PreDlcPopupForm::kMargin)
      << "inside the main window's visible right edge";
  EXPECT_LT(popupRect.bottom, mainRect.bottom) << popupRect.top << " " << mainRect.top;
  ui_.RunAndWait([page] { page->ClosePopup(); });
  Settle();

  // The confirmation.
  MachineIn(kPreDownloadIdle);
  Select(kPreDownloadPageOffer, 0);
  ui_.RunAndWait([this] { PreDlcForm::Open(model_, window_, nullptr); });
  HWND confirm = FindWindowW(PreDlcForm::kClassName, nullptr);
  ASSERT_NE(confirm, nullptr);
  Settle();
  paint(confirm);
  EXPECT_TRUE(platform::testing::WritePresentedPng(confirm, folder + "/predlc-confirm-" + name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Languages, PreDlcLookTest, testing::Values(L"en", L"th", L"ar", L"ja"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                           const std::wstring code = info.param;
                           return std::string(code.begin(), code.end());
                         });

}  // namespace

namespace {

namespace input = platform::testing;

// The confirmation answers once, whichever way the user answers, and gives the main window back.
TEST_F(PreDlcAreaTest, TheConfirmationAnswersOnceByClickEnterEscapeOrCloseBox) {
  enum Way { kConfirmButton, kCancelButton, kCloseBox, kEnter, kEscape, kSystemClose };
  const struct {
    const char* name;
    Way way;
    int expected;
  } cases[] = {
      {"confirm button", kConfirmButton, 1}, {"cancel button", kCancelButton, 0}, {"close box", kCloseBox, 0},
      {"Enter", kEnter, 1},                  {"Escape", kEscape, 0},              {"Alt+F4", kSystemClose, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> answers;
    ui_.RunAndWait([&] { ASSERT_TRUE(PreDlcForm::Open(model_, window_, [&answers](int r) { answers.push_back(r); })); });
    HWND dialog = FindWindowW(PreDlcForm::kClassName, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowEnabled(window_));
    Settle();
    const auto centreOf = [&](const wchar_t* name) { return CentreInWindow(dialog, name); };
    const auto act = [&](Way way) {
      switch (way) {
        case kConfirmButton: input::Click(centreOf(L"btn_confirm")); break;
        case kCancelButton: input::Click(centreOf(L"btn_cancel")); break;
        case kCloseBox: input::Click(centreOf(L"btn_close")); break;
        case kEnter: input::TypeKey(VK_RETURN); break;
        case kEscape: input::TypeKey(VK_ESCAPE); break;
        case kSystemClose: PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      }
      ui_.RunAndWait([] { input::PumpMessages(); });
    };
    act(c.way);
    Settle(4);
    EXPECT_TRUE(IsWindowEnabled(window_));
    // Still fading out: whatever comes now answers nothing.
    for (Way again : {kEnter, kEscape, kSystemClose}) act(again);
    Settle();
    EXPECT_EQ(answers, std::vector<int>{c.expected});
    EXPECT_FALSE(IsWindow(dialog));
  }
}

// The offer's button opens the confirmation; a cancel leaves the page as it was, a confirm
// starts the pre-download machine.
TEST_F(PreDlcAreaTest, ConfirmingTheOfferStartsThePreDownloadAndCancellingChangesNothing) {
  int starts = 0;
  modelHooks_.makePreDownloadState = [&starts]() -> std::unique_ptr<State> {
    ++starts;
    return nullptr;
  };
  model_.SetHooks(modelHooks_);
  model_.PublishCurrentState(kEnterGameStateId, kGameStage);
  Select(kPreDownloadPageOffer, 0);
  for (int answer : {0, 1}) {
    ClickOnPage(L"btn_download_ctrl");
    HWND dialog = FindWindowW(PreDlcForm::kClassName, nullptr);
    ASSERT_NE(dialog, nullptr);
    Settle();
    input::TypeKey(answer ? VK_RETURN : VK_ESCAPE);
    ui_.RunAndWait([] { input::PumpMessages(); });
    Settle();
    worker_.RunAndWait();
    EXPECT_EQ(model_.preDownloadWanted.load(), answer == 1);
    auto* button = OnPage<ui::Button>(L"btn_download_ctrl");
    bool enabled = false;
    ui_.RunAndWait([&] { enabled = button && button->IsEnabled(); });
    EXPECT_EQ(enabled, answer == 0) << "disabled once the pre-download is asked for";
    EXPECT_EQ(starts, answer);
  }
}

// The pop-up is there while the mouse rests on the running pre-download; without a main window
// to stand beside, nothing is left behind.
TEST_F(PreDlcAreaTest, ThePopUpComesAndGoesWithTheMouse) {
  MachineIn(kPreDownloadFiles);
  Select(kPreDownloadPageDownloading, kPreDownloadTransfersStarted);
  TabPreDlcDownload* page = DownloadPage();
  ASSERT_NE(page, nullptr);
  const auto hover = [this, page](bool enter) {
    ui_.RunAndWait([page, enter] {
      std::wstring hint = L"box_hint";
      ui::EventArgs event;
      event.sender = page->FindMatching(&ui::ExactNameVisitor, &hint, 0);
      if (enter) {
        page->OnHintEnter(&event);
      } else {
        page->OnHintLeave(&event);
      }
    });
  };
  hover(true);
  HWND first = FindWindowW(PreDlcPopupForm::kClassName, nullptr);
  ASSERT_NE(first, nullptr);
  hover(true);
  hover(false);
  Settle();
  EXPECT_FALSE(IsWindow(first));
  hover(true);
  HWND second = FindWindowW(PreDlcPopupForm::kClassName, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // Another page closes it on the next tick.
  Select(kPreDownloadPageFinished, 0);
  Send(LauncherMessage::UiTick);
  bool forgotten = false;
  ui_.RunAndWait([&] { forgotten = page->popup == nullptr; });
  EXPECT_TRUE(forgotten) << "closed and forgotten";

  // No main window: the pop-up object goes at once and no window is left behind.
  size_t windowsBefore = 0;
  size_t windowsAfter = 0;
  bool shown = true;
  ui_.RunAndWait([&] {
    DestroyWindow(window_);
    windowsBefore = ui::UiGlobals::liveWindows.size();
    shown = (new PreDlcPopupForm())->ShowNearMain(RECT{}, L"", L"", L"");
    windowsAfter = ui::UiGlobals::liveWindows.size();
  });
  exited_ = ui_.LoopEnded();
  EXPECT_FALSE(shown);
  EXPECT_EQ(windowsAfter, windowsBefore);
}

// Each row of the pop-up reads from where the language starts reading: in English the title
// stands left of its figure; in Arabic the figure stands left of its title and the row keeps to
// the pop-up's right edge, as the confirmation's rows do.
TEST_F(PreDlcAreaTest, ThePopUpsRowsReadFromTheLanguagesSide) {
  MachineIn(kPreDownloadFiles);
  Select(kPreDownloadPageDownloading, kPreDownloadTransfersStarted);
  TabPreDlcDownload* page = DownloadPage();
  ASSERT_NE(page, nullptr);
  for (const wchar_t* code : {L"en", L"ar"}) {
    const bool rightToLeft = code == std::wstring(L"ar");
    SCOPED_TRACE(rightToLeft ? "ar" : "en");
    ui_.RunAndWait([this, code] { model_.ApplyLanguageChange(code); });
    ui_.RunAndWait([page] {
      std::wstring hint = L"box_hint";
      ui::EventArgs event;
      event.sender = page->FindMatching(&ui::ExactNameVisitor, &hint, 0);
      page->OnHintEnter(&event);
    });
    HWND popup = FindWindowW(PreDlcPopupForm::kClassName, nullptr);
    ASSERT_NE(popup, nullptr);
    Settle();
    ui_.RunAndWait([popup, rightToLeft] {
      InvalidateRect(popup, nullptr, FALSE);
      SendMessageW(popup, WM_PAINT, 0, 0);
      ui::Window* window = nullptr;
      for (ui::Window* live : ui::UiGlobals::liveWindows) {
        if (live->GetHWND() == popup) window = live;
      }
      ASSERT_NE(window, nullptr);
      const auto* panel = dynamic_cast<const ui::Box*>(window->GetRoot());
      ASSERT_NE(panel, nullptr);
      const LONG rightEdge = panel->GetContentRect().right;
      for (const wchar_t* name : {L"text_dlc_size", L"text_dlc_time", L"text_dlc_speed"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        ui::Control* value = window->ControlByName(name);
        ASSERT_NE(value, nullptr);
        ui::Box* row = value->GetParent();
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->GetCount(), 2);
        ui::Control* title = row->GetItemAt(row->GetItemAt(0) == value ? 1 : 0);
        const RECT figure = value->GetPosition();
        const RECT words = title->GetPosition();
        EXPECT_GT(figure.right, figure.left) << "the figure has room";
        if (rightToLeft) {
          EXPECT_LE(figure.right, words.left);
          EXPECT_EQ(words.right, rightEdge);
        } else {
          EXPECT_LE(words.right, figure.left);
        }
      }
    });
    ui_.RunAndWait([page] { page->ClosePopup(); });
    Settle();
  }
}

}  // namespace
