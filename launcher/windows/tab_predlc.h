// The pre-download area of the main window ("tab_predlc"): four pages, one shown at a time.
// Page 0 shows nothing, page 1 offers the announced version (or its continuation), page 2 the
// running pre-download (title with moving dots, percent, bar, pause and continue, and a pop-up
// with size, time and speed while the mouse rests on it), page 3 says it has finished. Each
// page knows the code the game client is told about the pre-download.
//
// The pages read what the worker changes only through the model's published values (the
// current state's id, the pre-download machine's step and existence, the paused flag) and
// write the user's wishes as atomics; starting, pausing and resuming are posted to the worker,
// and their effects come back as notices.
//
// UI thread only. The pages belong to the tab box; the main window resets them before it
// removes them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "launcher/windows/tab_asset.h"

class LauncherData;
class PreDlcPopupForm;

namespace ui {
class TabBox;
}  // namespace ui

namespace MainComponents {

// The page for no pre-download, and the base of the others.
class TabPreDlc : public TabAsset {
 public:
  using TabAsset::TabAsset;

  // Brings the page's look up to date; -11 asks only for the texts again.
  virtual void Refresh(int32_t /*phase*/) {}
  // The page's pre-download code for the game client.
  virtual int32_t GameCode() const { return kCodeNone; }
  // Sends the page's code to the game client (from the worker).
  void NotifyGame();

  // The tab box holding the page; the pop-up measures its place against it.
  ui::TabBox* ownerTabs = nullptr;

  static constexpr int32_t kCodeNone = 0;
  static constexpr int32_t kCodeOffer = 1;
  static constexpr int32_t kCodePaused = 2;
  static constexpr int32_t kCodeDownloading = 3;
  static constexpr int32_t kCodeFinished = 4;
  // Refresh's phase that only re-applies texts.
  static constexpr int32_t kPhaseTextsOnly = -11;

 protected:
  // The refusal while the update machine is busy.
  void ShowBusyBox();
  // Whether the event comes from `box` or from inside it.
  static bool FromInside(const ui::EventArgs* event, const ui::Control* box);
};

// The offer.
class TabPreDlcBefore : public TabPreDlc {
 public:
  using TabPreDlc::TabPreDlc;

  void InitControls() override;
  void ResetControls() override;
  void Refresh(int32_t phase) override;
  int32_t GameCode() const override { return kCodeOffer; }

  bool OnDownloadClick(ui::EventArgs* event);
  bool OnHintClick(ui::EventArgs* event);
  // The confirmation's answer: 1 starts the pre-download.
  void OnPreDlcFormResult(int32_t result);

 private:
  void Start();

  ui::Label* infoLabel_ = nullptr;
  ui::Button* downloadButton_ = nullptr;
  ui::Box* hintBox_ = nullptr;
};

// The running pre-download.
class TabPreDlcDownload : public TabPreDlc {
 public:
  // What the page shows: checking, downloading, or paused/stopped.
  static constexpr int32_t kPhaseChecking = 0;
  static constexpr int32_t kPhaseDownloading = 1;
  static constexpr int32_t kPhasePaused = -1;

  explicit TabPreDlcDownload(LauncherData& model);

  void InitControls() override;
  void ResetControls() override;
  void Refresh(int32_t phase) override;
  int32_t GameCode() const override;

  // LauncherMessage::PauseChanged: 1 paused, anything else resumed; the game client is told.
  void RefreshState(int64_t paused);
  // LauncherMessage::DownloadProgress: a count above the total is kept but changes nothing on
  // screen; an empty total fills the bar and shows no percent.
  void SetProgress(int64_t total, int64_t done);
  // LauncherMessage::DownloadSpeed.
  void SetSpeed(int64_t seconds, int64_t speed);
  // One UI tick: the title's dots move while it checks or downloads.
  void AnimateTitle();
  void UpdatePercentText();
  // The speed and time texts read "nothing moves".
  void ResetStats();
  // Closes an open pop-up.
  void ClosePopup();

  bool OnDownloadClick(ui::EventArgs* event);
  bool OnHintClick(ui::EventArgs* event);
  bool OnHintEnter(ui::EventArgs* event);
  bool OnHintLeave(ui::EventArgs* event);

  // The game client's figures: the paused or stopped page tells no speed.
  bool Stalled() const;

  int32_t phase = kPhaseChecking;
  int32_t savedPhase = kPhaseChecking;
  PreDlcPopupForm* popup = nullptr;
  int32_t dotCount = 0;
  std::wstring sizeText = L"(--/--)";
  std::wstring timeText;
  std::wstring speedText;
  int64_t totalBytes = 0;
  int64_t doneBytes = 0;
  int32_t remainingSeconds = 0;
  uint32_t bytesPerSecond = 0;

 private:
  // The button's look for paused or running, its size kept; the title's text.
  void ShowLook(bool paused, int32_t running);
  std::wstring RunningTitle(int32_t running) const;

  ui::Label* titleLabel_ = nullptr;
  ui::Label* percentLabel_ = nullptr;
  ui::Progress* progressBar_ = nullptr;
  ui::Button* controlButton_ = nullptr;
  ui::Box* hintBox_ = nullptr;
};

// Finished.
class TabPreDlcFinish : public TabPreDlc {
 public:
  using TabPreDlc::TabPreDlc;

  void InitControls() override;
  void ResetControls() override;
  void Refresh(int32_t phase) override;
  int32_t GameCode() const override { return kCodeFinished; }

 private:
  ui::Label* infoLabel_ = nullptr;
};

}  // namespace MainComponents
