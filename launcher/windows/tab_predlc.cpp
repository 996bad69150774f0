/*
 * Takes the pre-download from offer to finish and mirrors it in the page, the hover pop-up and the
 * code sent to the game windows. The offer page starts or continues the download, asking first
 * through PreDlcForm when there is no partial one. The running page takes its phase from Refresh
 * and RefreshState and its figures from SetProgress and SetSpeed, and keeps the pop-up's strings
 * ready even while none is open. A button is disabled when its request goes out and comes back
 * with a later Refresh or RefreshState.
 */
#include "launcher/windows/tab_predlc.h"

#include "base/format.h"
#include "base/thread_registry.h"
#include "launcher/core/language_codes.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/windows/predlc_form.h"
#include "launcher/windows/size_text.h"
#include "launcher/windows/update_activity.h"
#include "ui/controls/tab_box.h"
#include "ui/core/event_args.h"
#include "ui/core/language_table.h"
#include "ui/core/window.h"

namespace MainComponents {

namespace {

constexpr const wchar_t* kStartLook = L"btn_download_predlc";
constexpr const wchar_t* kContinueLook = L"btn_continue_predlc";
constexpr const wchar_t* kPauseLook = L"btn_pause_predlc";
constexpr const wchar_t* kNoSpeedText = L"0KB/S";
constexpr const wchar_t* kNoTimeText = L"--:--:--";
constexpr const char* kPreInstallStep = "pre_install";

std::wstring LanguageText(const wchar_t* key) { return ui::LanguageTable::Instance().Snapshot()->Text(key); }

}  // namespace

// ---- All pages.

void TabPreDlc::NotifyGame() { model_.NotifyGameWindows(LauncherMessage::PreDownloadCode, 0, GameCode()); }

void TabPreDlc::ShowBusyBox() {
  model_.ShowMessageBox(model_.MainWindow(), L"STRING_ERROR_NOTICE", L"STRING_ERROR_DLC_OCCUPIED", L"",
                        L"STRING_CONFIRM", nullptr, false);
}

// Walks up from the sender through its parents. The box itself counts as inside; a missing event
// or box gives false.
bool TabPreDlc::FromInside(const ui::EventArgs* event, const ui::Control* box) {
  if (!event || !box) return false;
  for (const ui::Control* at = event->sender; at; at = at->GetParent()) {
    if (at == box) return true;
  }
  return false;
}

// ---- The offer.

void TabPreDlcBefore::InitControls() {
  infoLabel_ = Find<ui::Label>(L"text_info");
  downloadButton_ = Find<ui::Button>(L"btn_download_ctrl");
  if (downloadButton_) {
    downloadButton_->AttachEvent(ui::EventKind::Click,
                                 BindWeak([this](ui::EventArgs* event) { return OnDownloadClick(event); }));
  }
  hintBox_ = Find<ui::Box>(L"box_hint");
  if (hintBox_) {
    // The texts' events go straight to the box, which takes a click on them as the button's.
    for (ui::Control* label : {static_cast<ui::Control*>(infoLabel_), Find<ui::Control>(L"text_title")}) {
      if (label) label->SetOwner(GetWindow(), hintBox_, false);
    }
    hintBox_->AttachBubbledEvent(ui::EventKind::Click, BindWeak([this](ui::EventArgs* event) { return OnHintClick(event); }));
  }
  Refresh(0);
}

void TabPreDlcBefore::ResetControls() {
  infoLabel_ = nullptr;
  downloadButton_ = nullptr;
  hintBox_ = nullptr;
}

// The number is not used: the look and text follow HasPartialPreDownload alone. Also undoes the
// disabling done by Start.
void TabPreDlcBefore::Refresh(int32_t) {
  if (!infoLabel_ || !downloadButton_) return;
  downloadButton_->SetEnabled(true);
  const bool partial = model_.HasPartialPreDownload();
  ApplyLookKeepingSize(*downloadButton_, partial ? kContinueLook : kStartLook);
  infoLabel_->SetTextId(partial ? L"STRING_PREDLC_CONTINUE" : L"STRING_PREDLC_BEFORE", true);
}

bool TabPreDlcBefore::OnHintClick(ui::EventArgs* event) {
  if (FromInside(event, hintBox_) && downloadButton_ && ContainsPoint(event->mousePoint)) downloadButton_->Activate();
  return false;
}

bool TabPreDlcBefore::OnDownloadClick(ui::EventArgs* event) {
  if (!event || !downloadButton_ || event->sender != downloadButton_) return true;
  // Busy comes first, before the button is disabled or a form opened, so the user can simply try
  // again after the box.
  if (BusyForPreDownload(model_)) {
    ShowBusyBox();
    return true;
  }
  // A partial download goes on at once; only a fresh one asks.
  if (model_.HasPartialPreDownload()) {
    Start();
    return true;
  }
  HWND owner = model_.MainWindow();
  if (!owner) return true;
  PreDlcForm::Open(model_, owner, BindWeak([this](int result) { OnPreDlcFormResult(result); }));
  return true;
}

void TabPreDlcBefore::OnPreDlcFormResult(int32_t result) {
  if (result == 0) return;
  // The machine may have become busy while the question was open.
  if (BusyForPreDownload(model_)) {
    ShowBusyBox();
    return;
  }
  Start();
  // Reported for an accepted fresh start only; continuing a partial download calls Start without
  // it.
  model_.ReportLauncherStep("", "", "", "", kPreInstallStep, false);
}

void TabPreDlcBefore::Start() {
  if (downloadButton_) downloadButton_->SetEnabled(false);
  model_.preDownloadWanted = true;
  model_.StartPreDownload();
}

// ---- The running pre-download.

TabPreDlcDownload::TabPreDlcDownload(LauncherData& model) : TabPreDlc(model) { ResetStats(); }

void TabPreDlcDownload::InitControls() {
  titleLabel_ = Find<ui::Label>(L"text_title");
  if (titleLabel_) titleLabel_->SetText(LanguageText(L"STRING_CHECK_ASSET"));
  percentLabel_ = Find<ui::Label>(L"text_info");
  if (percentLabel_) percentLabel_->SetText(L"");
  progressBar_ = Find<ui::Progress>(L"progress");
  if (progressBar_) {
    progressBar_->SetValue(0);
    progressBar_->Invalidate();
  }
  controlButton_ = Find<ui::Button>(L"btn_download_ctrl");
  if (controlButton_) {
    controlButton_->AttachEvent(ui::EventKind::Click,
                                BindWeak([this](ui::EventArgs* event) { return OnDownloadClick(event); }));
  }
  hintBox_ = Find<ui::Box>(L"box_hint");
  if (!hintBox_) return;
  for (ui::Label* label : {percentLabel_, titleLabel_}) {
    if (label) label->SetOwner(GetWindow(), hintBox_, false);
  }
  hintBox_->AttachBubbledEvent(ui::EventKind::Click, BindWeak([this](ui::EventArgs* event) { return OnHintClick(event); }));
  hintBox_->AttachBubbledEvent(ui::EventKind::MouseEnter,
                               BindWeak([this](ui::EventArgs* event) { return OnHintEnter(event); }));
  hintBox_->AttachBubbledEvent(ui::EventKind::MouseLeave,
                               BindWeak([this](ui::EventArgs* event) { return OnHintLeave(event); }));
}

void TabPreDlcDownload::ResetControls() {
  // The pop-up is a window of its own, so dropping the controls alone would leave it open.
  ClosePopup();
  phase = kPhaseChecking;
  savedPhase = kPhaseChecking;
  dotCount = 0;
  titleLabel_ = nullptr;
  percentLabel_ = nullptr;
  progressBar_ = nullptr;
  controlButton_ = nullptr;
  hintBox_ = nullptr;
}

bool TabPreDlcDownload::Stalled() const {
  // Three separate reasons look the same to the user and the game: a busy machine, paused
  // downloads, or any negative phase.
  return BusyForPreDownload(model_) || model_.DownloadsPaused() || phase < 0;
}

int32_t TabPreDlcDownload::GameCode() const { return Stalled() ? kCodePaused : kCodeDownloading; }

std::wstring TabPreDlcDownload::RunningTitle(int32_t running) const {
  return LanguageText(running == kPhaseChecking ? L"STRING_CHECK_ASSET" : L"STRING_PREDLC_DOWNLOAD");
}

void TabPreDlcDownload::ShowLook(bool paused, int32_t running) {
  // Dereferenced without a test, so callers check controlButton_ first, as Refresh and
  // RefreshState do.
  ApplyLookKeepingSize(*controlButton_, paused ? kContinueLook : kPauseLook);
  if (titleLabel_) titleLabel_->SetText(paused ? LanguageText(L"STRING_PREDLC_PAUSE") : RunningTitle(running));
}

void TabPreDlcDownload::Refresh(int32_t newPhase) {
  if (!controlButton_) return;
  if (newPhase == kPhasePaused) {
    ResetStats();
    // Overwrites savedPhase as well, unlike RefreshState: a later end of pause then stays at
    // kPhasePaused until Refresh names a running phase.
    phase = savedPhase = kPhasePaused;
    controlButton_->SetEnabled(true);
  } else if (newPhase == kPhaseTextsOnly) {
    UpdatePercentText();
  } else {
    phase = savedPhase = newPhase;
    controlButton_->SetEnabled(true);
  }
  // Stalled decides, so a running phase still shows the continue look while downloads are paused
  // or the machine is busy.
  ShowLook(Stalled(), phase);
}

void TabPreDlcDownload::RefreshState(int64_t paused) {
  model_.preDownloadPaused = model_.DownloadsPaused();
  int32_t code = kCodeDownloading;
  if (controlButton_) controlButton_->SetEnabled(true);
  if (paused == 1) {
    // Guards against a repeated pause message: checking, pause, pause keeps savedPhase at
    // kPhaseChecking, so the resume returns to checking. Without the test the second pause would
    // save kPhasePaused.
    if (phase != kPhasePaused) savedPhase = phase;
    phase = kPhasePaused;
    ResetStats();
    code = kCodePaused;
  } else {
    phase = savedPhase;
  }
  if (controlButton_) ShowLook(paused == 1, phase);
  // The code follows the message itself, not GameCode, which would also count a busy machine as
  // paused.
  model_.NotifyGameWindows(LauncherMessage::PreDownloadCode, 0, code);
}

void TabPreDlcDownload::SetProgress(int64_t total, int64_t done) {
  totalBytes = total;
  doneBytes = done;
  if (done > total) return;
  const float ratio = total < 1 ? 1.0f : static_cast<float>(done) / static_cast<float>(total);
  UpdatePercentText();
  if (progressBar_) {
    progressBar_->SetValue(static_cast<double>(ratio) * 100.0);
    progressBar_->Invalidate();
  }
  // Kept even with no pop-up open, because OnHintEnter opens the next one with it.
  sizeText = L"(" + SizeText(done) + L"/" + SizeText(total) + L")";
  if (popup) popup->SetSizeText(sizeText);
}

void TabPreDlcDownload::SetSpeed(int64_t seconds, int64_t speed) {
  remainingSeconds = seconds < 0 ? 0 : seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds);
  bytesPerSecond = static_cast<uint32_t>(speed);
  timeText = DurationText(remainingSeconds);
  speedText = SizeText(static_cast<uint64_t>(bytesPerSecond)) + L"/S";
  if (popup) popup->SetTimeText(timeText, speedText);
}

void TabPreDlcDownload::UpdatePercentText() {
  if (!percentLabel_ || totalBytes <= 0) return;
  // The cast drops the fraction: 2 GiB of 3 GiB gives 66.67 and shows 66%, or %66 in Turkish.
  const int percent = static_cast<int>(static_cast<float>(doneBytes) / static_cast<float>(totalBytes) * 100.0f);
  const wchar_t* format = model_.Settings().languageType == kTurkishLanguage ? L"%%%d" : L"%d%%";
  percentLabel_->SetText(LeftToRightRun(FormatWide(format, percent)));
}

void TabPreDlcDownload::ResetStats() {
  // Replaces the stored texts too, so a pop-up opened during the pause shows no stale speed or
  // time.
  speedText = kNoSpeedText;
  timeText = kNoTimeText;
  if (popup) popup->SetTimeText(timeText, speedText);
}

void TabPreDlcDownload::AnimateTitle() {
  if (Stalled() || !titleLabel_) return;
  static constexpr const wchar_t* kDots[] = {L"", L".", L"..", L"..."};
  // Counts 1, 2, 3, 0, so the title grows to three dots and then drops to the bare text; a stalled
  // page returns before this and holds its count.
  dotCount = (dotCount + 1) % 4;
  titleLabel_->SetText(RunningTitle(phase) + kDots[dotCount]);
}

void TabPreDlcDownload::ClosePopup() {
  if (!popup) return;
  PreDlcPopupForm* closing = popup;
  // Cleared before Close, so that anything reaching this page during the close finds no pop-up to
  // use or close twice.
  popup = nullptr;
  closing->Close(1);
}

bool TabPreDlcDownload::OnDownloadClick(ui::EventArgs* event) {
  if (!event || !controlButton_ || event->sender != controlButton_) return true;
  if (BusyForPreDownload(model_)) {
    ShowBusyBox();
    return true;
  }
  // Off until Refresh or RefreshState answers, so a second click cannot toggle the pause back.
  controlButton_->SetEnabled(false);
  // In its transfers the machine pauses or resumes them; otherwise it starts (again).
  if (PreDownloading(model_)) {
    model_.TogglePauseDownload();
    return true;
  }
  // A restart also clears the pause flag that RefreshState may have set, before the machine is
  // started.
  model_.preDownloadPaused = false;
  model_.preDownloadWanted = true;
  model_.StartPreDownload();
  return true;
}

bool TabPreDlcDownload::OnHintClick(ui::EventArgs* event) {
  if (FromInside(event, hintBox_) && controlButton_) controlButton_->Activate();
  return false;
}

bool TabPreDlcDownload::OnHintEnter(ui::EventArgs* event) {
  // Enter events bubble up from the texts as well, so an open pop-up must not be opened again; the
  // position comes from ownerTabs, without which none can be placed.
  if (!FromInside(event, hintBox_) || popup || !ownerTabs) return false;
  auto* opened = new PreDlcPopupForm();
  // A pop-up that found no place is gone already.
  if (opened->ShowNearMain(ownerTabs->GetPosition(false), sizeText, timeText, speedText)) popup = opened;
  return false;
}

bool TabPreDlcDownload::OnHintLeave(ui::EventArgs* event) {
  if (FromInside(event, hintBox_)) ClosePopup();
  return false;
}

// ---- Finished.

void TabPreDlcFinish::InitControls() {
  infoLabel_ = Find<ui::Label>(L"text_info");
  Refresh(0);
}

void TabPreDlcFinish::ResetControls() { infoLabel_ = nullptr; }

// The phase is ignored, since this page has one text.
void TabPreDlcFinish::Refresh(int32_t) {
  if (infoLabel_) infoLabel_->SetTextId(L"STRING_PREDLC_FINISH", true);
}

}  // namespace MainComponents
