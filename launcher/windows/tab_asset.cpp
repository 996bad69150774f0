/*
 * Runs the pages of the main window's game area, turning incoming figures into labels and progress
 * bars. The download page keeps its last figures in fields, from which the Update methods rebuild
 * the labels, so its texts can be written again without a new message. Its pause button only asks
 * for the change: the look switches when SetPaused delivers the answer.
 */
#include "launcher/windows/tab_asset.h"

#include <string>

#include "base/format.h"
#include "base/folders.h"
#include "launcher/core/language_codes.h"
#include "launcher/core/launcher_data.h"
#include "launcher/update/state.h"
#include "launcher/windows/first_install.h"
#include "launcher/windows/game_reports.h"
#include "launcher/windows/size_text.h"
#include "ui/core/event_args.h"
#include "ui/core/window.h"

namespace MainComponents {

void ApplyLookKeepingSize(ui::Button& button, const wchar_t* names) {
  // The size is read before the classes are applied, because they may carry a width and height of
  // their own; the setters then run only for a dimension that changed.
  const int32_t width = button.fixedWidth;
  const int32_t height = button.fixedHeight;
  button.ApplyClassNames(names);
  // The classes change the look only.
  if (button.fixedWidth != width) button.SetFixedWidth(width, true, false);
  if (button.fixedHeight != height) button.SetFixedHeight(height, false);
}

ui::Control* TabAsset::FindByName(const wchar_t* name) {
  std::wstring wanted = name;
  return FindMatching(&ui::ExactNameVisitor, &wanted, 0);
}

// ---- Setup page.

TabAssetSetup::OpenSetupPathFn TabAssetSetup::openSetupPathDialog;

void TabAssetSetup::InitControls() {
  titleLabel_ = Find<ui::Label>(L"text_title");
  pathLabel_ = Find<ui::Label>(L"text_set_path");
  ShowTexts();
  if (auto* button = Find<ui::Control>(L"btn_set_path")) {
    button->AttachEvent(ui::EventKind::Click, BindWeak([this](ui::EventArgs* event) { return OnSetPathClick(event); }));
  }
}

void TabAssetSetup::ResetControls() {
  titleLabel_ = nullptr;
  pathLabel_ = nullptr;
}

void TabAssetSetup::RefreshTexts() { ShowTexts(); }

void TabAssetSetup::ShowTexts() {
  if (titleLabel_) titleLabel_->SetTextId(L"STRING_SET_PATH", true);
  if (pathLabel_) pathLabel_->SetText(model_.Settings().gamePath);
}

bool TabAssetSetup::OnSetPathClick(ui::EventArgs* event) {
  if (!event || !event->sender || event->sender->GetName() != L"btn_set_path") return true;
  HWND owner = model_.MainWindow();
  if (!owner || !openSetupPathDialog) return true;
  openSetupPathDialog(owner, BindWeak([this](int32_t result) { OnSetupPathResult(result); }));
  return true;
}

void TabAssetSetup::OnSetupPathResult(int32_t result) {
  // Every answer is passed on, 0 included; the label is read again from the settings because the
  // dialog stores a newly picked folder there.
  InstallAfterSetup(model_, result);
  if (result != 0 && pathLabel_) pathLabel_->SetText(model_.Settings().gamePath);
}

// ---- Download page.

void TabAssetDownload::InitControls() {
  // Zeroed so that a figure of an earlier download cannot reappear: with total at 0,
  // UpdateProgressText leaves the label alone until SetProgress brings a real total.
  total = 0;
  downloaded = 0;
  speed = 0;
  remainingSeconds = 0;
  infoLabel_ = Find<ui::Label>(L"text_download_info");
  timeLabel_ = Find<ui::Label>(L"text_download_time");
  speedLabel_ = Find<ui::Label>(L"text_download_speed");
  progress_ = Find<ui::Progress>(L"progress");
  controlButton_ = Find<ui::Button>(L"btn_download_ctrl");
  for (ui::Label* label : {infoLabel_, timeLabel_, speedLabel_}) {
    if (label) label->SetText(L"");
  }
  if (progress_) {
    progress_->SetValue(0);
    progress_->Invalidate();
  }
  if (controlButton_) {
    controlButton_->AttachEvent(ui::EventKind::Click,
                                BindWeak([this](ui::EventArgs* event) { return OnPauseButtonClick(event); }));
  }
}

void TabAssetDownload::ResetControls() {
  infoLabel_ = nullptr;
  timeLabel_ = nullptr;
  speedLabel_ = nullptr;
  progress_ = nullptr;
  controlButton_ = nullptr;
  total = 0;
  downloaded = 0;
  speed = 0;
  remainingSeconds = 0;
}

void TabAssetDownload::RefreshTexts() {
  if (infoLabel_) infoLabel_->SetText(L" ");
  if (speedLabel_) speedLabel_->SetText(L"");
  if (timeLabel_) timeLabel_->SetTextId(L"STRING_RESOURCE_WAITING", true);
  // SetApplyProgress hides the button, and showing the page again brings it back.
  if (controlButton_) controlButton_->SetVisible(true);
  // While a download runs, the labels wait for the next SetProgress or SetSpeed.
  if (!model_.DownloadsPaused()) return;
  // A paused download shows its last figures.
  UpdateProgressText();
  UpdateSpeedText();
  UpdateTimeText();
}

void TabAssetDownload::UpdateProgressText() {
  if (!infoLabel_ || total <= 0) return;
  // With 1.5 GiB of 4 GiB done the figures read "37.50% ( 1.50G/ 4.00G)", or "%37.50 ( 1.50G/
  // 4.00G)" in Turkish, which puts the sign first; the blanks come from SizeText's five-character
  // width.
  const double share = static_cast<double>(downloaded) / static_cast<double>(total) * 100.0;
  const wchar_t* format =
      model_.Settings().languageType == kTurkishLanguage ? L"%%%5.2f (%ls/%ls)" : L"%5.2f%% (%ls/%ls)";
  std::wstring figures = FormatWide(format, share, SizeText(downloaded), SizeText(total));
  // Cut before the isolate marks go on, so that a trimmed text still gets its closing mark.
  if (figures.size() > 259) figures.resize(259);
  const StateSummary current = model_.CurrentStateSummary();
  const bool launcher = current.id != kNoState && current.stage == kLauncherStage;
  const std::wstring text = model_.LanguageText(launcher ? L"STRING_DOWNLOAD_LAUNCHER" : L"STRING_DOWNLOAD_ASSET");
  infoLabel_->SetText(FillTextPlaceholder(text, LeftToRightRun(figures)));
}

void TabAssetDownload::UpdateSpeedText() {
  if (!speedLabel_) return;
  speedLabel_->SetText(FillTextPlaceholder(model_.LanguageText(L"STRING_DOWNLOAD_SPEED"), SentenceFigure(SizeText(SpeedBytes(speed)))));
}

void TabAssetDownload::UpdateTimeText() {
  if (!timeLabel_) return;
  timeLabel_->SetText(FillTextPlaceholder(model_.LanguageText(L"STRING_DOWNLOAD_TIME"), LeftToRightRun(DurationText(remainingSeconds))));
}

void TabAssetDownload::SetPaused(LPARAM paused) {
  if (controlButton_) {
    controlButton_->SetEnabled(true);
    ApplyLookKeepingSize(*controlButton_, paused == 1 ? L"btn_continue" : L"btn_pause");
  }
  if (paused == 1 && speedLabel_) {
    // Only the label goes to zero; the speed field keeps its last value for RefreshTexts.
    speedLabel_->SetText(FillTextPlaceholder(model_.LanguageText(L"STRING_DOWNLOAD_SPEED"), LeftToRightRun(L"0.00KB")));
  }
}

void TabAssetDownload::SetProgress(int64_t newTotal, int64_t newDownloaded) {
  // Tested before anything is stored, so a refused pair leaves the fields, the label and the bar
  // at the previous figures.
  if (newDownloaded > newTotal) return;
  total = newTotal;
  downloaded = newDownloaded;
  UpdateProgressText();
  if (!progress_) return;
  // A total of 0 fills the bar, though UpdateProgressText has left the label untouched for it.
  progress_->SetValue(total < 1 ? 100.0 : static_cast<double>(downloaded) / static_cast<double>(total) * 100.0);
  progress_->Invalidate();
}

void TabAssetDownload::SetSpeed(int64_t seconds, double bytesPerSecond) {
  // Stored as a whole count. UpdateSpeedText passes it through SpeedBytes again, which holds at
  // the top: UINT64_MAX becomes 2^64 as a double and comes back as UINT64_MAX.
  speed = static_cast<double>(SpeedBytes(bytesPerSecond));
  remainingSeconds = seconds < 0 ? 0 : seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds);
  UpdateProgressText();
  UpdateSpeedText();
  UpdateTimeText();
}

void TabAssetDownload::SetApplyProgress(double percent) {
  if (controlButton_) controlButton_->SetVisible(false);
  if (!progress_) return;
  progress_->SetValue(percent);
  progress_->Invalidate();
}

bool TabAssetDownload::OnPauseButtonClick(ui::EventArgs* event) {
  if (!event || !controlButton_ || event->sender != controlButton_) return true;
  // Disabled before the request, so that a second click cannot toggle again ahead of SetPaused.
  controlButton_->SetEnabled(false);
  model_.TogglePauseDownload();
  return true;
}

// ---- Check page.

void TabAssetCheck::InitControls() {
  counterLabel_ = Find<ui::Label>(L"text_check_asset");
  progress_ = Find<ui::Progress>(L"progress");
  if (counterLabel_) counterLabel_->SetText(L"");
  SetProgress(0);
}

void TabAssetCheck::ResetControls() {
  counterLabel_ = nullptr;
  progress_ = nullptr;
}

void TabAssetCheck::SetProgress(double percent) {
  // The percent reaches the bar alone; the label stays empty.
  if (counterLabel_) counterLabel_->SetText(L"");
  if (!progress_) return;
  progress_->SetValue(percent);
  progress_->Invalidate();
}

}  // namespace MainComponents
