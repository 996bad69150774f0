// The pages of the main window's game area ("tab_assets"): what the launcher is doing with the
// game beside the main button. Page 0 shows nothing, page 1 the install folder with its button
// that opens the install-path dialog, page 2 a download (progress, speed, time left and the
// pause button), page 3 a file check. Each page is built from its own layout file and binds its
// named controls; a control missing from the layout leaves its pointer null and whatever needs
// it does nothing.
//
// UI thread only. The pages belong to the tab box; the main window resets them before it
// removes them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "ui/controls/button.h"
#include "ui/controls/label.h"
#include "ui/controls/progress.h"
#include "ui/core/box_kinds.h"

class LauncherData;

namespace ui {
struct EventArgs;
}  // namespace ui

namespace MainComponents {

// The page "none", and the base of the others.
class TabAsset : public ui::VBox {
 public:
  explicit TabAsset(LauncherData& model) : model_(model) {}

  // Binds the page's named controls, once its layout is built into it.
  virtual void InitControls() {}
  // Forgets the bound controls (the main window closes).
  virtual void ResetControls() {}
  // Applies the page's texts again, each time the page is shown.
  virtual void RefreshTexts() {}

 protected:
  // The bound control of that name and type inside this page; null when there is none.
  template <class T>
  T* Find(const wchar_t* name) {
    return dynamic_cast<T*>(FindByName(name));
  }
  ui::Control* FindByName(const wchar_t* name);

  LauncherData& model_;
};

// The install folder and the button that changes it.
class TabAssetSetup : public TabAsset {
 public:
  // Opens the install-path dialog over the main window `owner`; `result` then runs on the UI
  // thread with 1 when the user accepted (the chosen folder is then the settings' "gamePath")
  // and 0 otherwise. False when the dialog could not be opened. Installed by the dialog's code;
  // while it is empty the button opens nothing.
  using OpenSetupPathFn = std::function<bool(HWND owner, std::function<void(int32_t)> result)>;
  static OpenSetupPathFn openSetupPathDialog;

  using TabAsset::TabAsset;

  void InitControls() override;
  void ResetControls() override;
  void RefreshTexts() override;

  bool OnSetPathClick(ui::EventArgs* event);
  // The dialog's answer: accepted, the install starts (the game is not entered afterwards).
  void OnSetupPathResult(int32_t result);

 private:
  void ShowTexts();

  ui::Label* titleLabel_ = nullptr;
  ui::Label* pathLabel_ = nullptr;
};

// A running download: its progress, speed and time left, and the pause button.
class TabAssetDownload : public TabAsset {
 public:
  using TabAsset::TabAsset;

  void InitControls() override;
  void ResetControls() override;
  void RefreshTexts() override;

  // Each rewrites one label from the fields below.
  void UpdateProgressText();
  void UpdateSpeedText();
  void UpdateTimeText();
  // The worker confirmed the pause (1) or its end (anything else): the button works again and
  // takes the look of what it now does, keeping its size.
  void SetPaused(LPARAM paused);
  // LauncherMessage::DownloadProgress: a count above the total is ignored; the bar shows the
  // share, 100 for an empty total.
  void SetProgress(int64_t total, int64_t downloaded);
  // LauncherMessage::DownloadSpeed.
  void SetSpeed(int64_t remainingSeconds, double bytesPerSecond);
  // LauncherMessage::CheckProgress while this page shows: the files are being applied, so the
  // pause button goes and the bar shows the apply's percent.
  void SetApplyProgress(double percent);

  bool OnPauseButtonClick(ui::EventArgs* event);

  int64_t total = 0;
  int64_t downloaded = 0;
  double speed = 0;
  int32_t remainingSeconds = 0;

 private:
  ui::Label* infoLabel_ = nullptr;
  ui::Label* timeLabel_ = nullptr;
  ui::Label* speedLabel_ = nullptr;
  ui::Progress* progress_ = nullptr;
  ui::Button* controlButton_ = nullptr;
};

// A file check: its percent.
class TabAssetCheck : public TabAsset {
 public:
  using TabAsset::TabAsset;

  void InitControls() override;
  void ResetControls() override;

  void SetProgress(double percent);

 private:
  ui::Label* counterLabel_ = nullptr;
  ui::Progress* progress_ = nullptr;
};

// A page of a tab box of the main window: its layout file and how it is made.
template <class Base>
struct TabPageSpec {
  const wchar_t* layout;
  Base* (*make)(LauncherData& model);
};

template <class Base, class Page>
Base* MakeTabPage(LauncherData& model) {
  return new Page(model);
}

// Gives the button the look of the layout classes `names` while it keeps its size.
void ApplyLookKeepingSize(ui::Button& button, const wchar_t* names);

}  // namespace MainComponents
