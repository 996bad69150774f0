/*
 * Holds the four pre-download pages and passes download notices, ticks and the game's questions to
 * the one now selected. Init stores the pages by tab index, which lets CurrentPage turn the tab
 * box's selected index into a page. Before Init has found the tab box, and again after Reset,
 * tabs_ is null and CurrentPage gives null, which the handlers take as nothing to update.
 */
#include "launcher/windows/predlc_area.h"

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/windows/tab_predlc.h"
#include "launcher/windows/update_activity.h"
#include "ui/controls/tab_box.h"
#include "ui/core/ui_globals.h"
#include "ui/core/window.h"

void PreDlcArea::Init(ui::Window& window) {
  tabs_ = dynamic_cast<ui::TabBox*>(window.ControlByName(L"tab_predlc"));
  if (!tabs_) return;
  using MainComponents::MakeTabPage;
  using MainComponents::TabPreDlc;
  // The position in this table is the page number that SelectPage receives, and kDownloadPage (2)
  // must stay the position of the download entry.
  const MainComponents::TabPageSpec<TabPreDlc> specs[kPageCount] = {
      {L"main/tab_predlc_none.xml", &MakeTabPage<TabPreDlc, TabPreDlc>},
      {L"main/tab_predlc_before.xml", &MakeTabPage<TabPreDlc, MainComponents::TabPreDlcBefore>},
      {L"main/tab_predlc_download.xml", &MakeTabPage<TabPreDlc, MainComponents::TabPreDlcDownload>},
      {L"main/tab_predlc_finish.xml", &MakeTabPage<TabPreDlc, MainComponents::TabPreDlcFinish>},
  };
  for (int32_t index = 0; index < kPageCount; ++index) {
    MainComponents::TabPreDlc* page = specs[index].make(model_);
    page->ownerTabs = tabs_;
    ui::UiGlobals::BuildIntoBox(page, specs[index].layout, nullptr);
    tabs_->AddAt(page, index);
    // The controls come from the layout, so this follows BuildIntoBox.
    page->InitControls();
    pages_[index] = page;
  }
  tabs_->SelectPage(0);
}

void PreDlcArea::Reset() {
  if (!tabs_) return;
  // The pages are reset while they are still in the tab box; the pointers are dropped right after
  // RemoveAll, so no later call can reach a removed page.
  for (MainComponents::TabPreDlc* page : pages_) {
    if (page) page->ResetControls();
  }
  tabs_->RemoveAll();
  pages_ = {};
  tabs_ = nullptr;
}

MainComponents::TabPreDlc* PreDlcArea::CurrentPage() const {
  if (!tabs_) return nullptr;
  const int32_t index = tabs_->GetSelectedIndex();
  // The tab box may have no selection or an index outside 0 to 3; both give null.
  return index >= 0 && index < kPageCount ? pages_[index] : nullptr;
}

MainComponents::TabPreDlcDownload* PreDlcArea::CurrentDownloadPage() const {
  return dynamic_cast<MainComponents::TabPreDlcDownload*>(CurrentPage());
}

void PreDlcArea::SelectPage(int32_t page, int32_t phase) {
  if (!tabs_) return;
  if (page >= 0 && page < kPageCount) tabs_->SelectPage(page);
  if (MainComponents::TabPreDlc* current = CurrentPage()) current->Refresh(phase);
}

bool PreDlcArea::OnDownloadSpeed(WPARAM remainingSeconds, LPARAM bytesPerSecond) {
  // False leaves the notice to the caller. Once the pre-download is transferring, the notice
  // counts as handled even when another page is shown and nothing is drawn.
  if (!PreDownloading(model_)) return false;
  if (auto* download = CurrentDownloadPage()) {
    download->SetSpeed(static_cast<int64_t>(remainingSeconds), static_cast<int64_t>(bytesPerSecond));
  }
  return true;
}

bool PreDlcArea::OnDownloadProgress(WPARAM total, LPARAM done) {
  if (!PreDownloading(model_)) return false;
  if (auto* download = CurrentDownloadPage()) download->SetProgress(static_cast<int64_t>(total), static_cast<int64_t>(done));
  return true;
}

bool PreDlcArea::OnPauseChanged(LPARAM paused) {
  if (!PreDownloading(model_)) return false;
  if (auto* download = CurrentDownloadPage()) download->RefreshState(paused);
  return true;
}

void PreDlcArea::OnUiTick() {
  if (!tabs_) return;
  if (auto* download = CurrentDownloadPage()) {
    download->AnimateTitle();
    return;
  }
  // The download page may have been left with its pop-up still open, so it is reached by its fixed
  // position rather than through the selection.
  if (auto* hidden = dynamic_cast<MainComponents::TabPreDlcDownload*>(pages_[kDownloadPage])) hidden->ClosePopup();
}

void PreDlcArea::OnThemeReloaded() {
  if (MainComponents::TabPreDlc* current = CurrentPage()) current->Refresh(MainComponents::TabPreDlc::kPhaseTextsOnly);
}

void PreDlcArea::AnswerGame(UINT question) {
  MainComponents::TabPreDlcDownload* download = CurrentDownloadPage();
  switch (question) {
    case LauncherMessage::GameQueryPreDownload:
      // The current page knows which code to report; without one the game still gets an answer,
      // with zeros.
      if (MainComponents::TabPreDlc* current = CurrentPage()) {
        current->NotifyGame();
      } else {
        model_.NotifyGameWindows(LauncherMessage::PreDownloadCode, 0, 0);
      }
      return;
    case LauncherMessage::GameQueryPreDownloadSize:
      model_.NotifyGameWindows(LauncherMessage::PreDownloadSize, download ? static_cast<WPARAM>(download->totalBytes) : 0,
                               download ? static_cast<LPARAM>(download->doneBytes) : 0);
      return;
    case LauncherMessage::GameQueryPreDownloadSpeed: {
      // A stalled download answers zero for both time and speed, as does any page other than the
      // download page.
      const bool moving = download && !download->Stalled();
      model_.NotifyGameWindows(LauncherMessage::PreDownloadSpeed,
                               moving ? static_cast<WPARAM>(download->remainingSeconds) : 0,
                               moving ? static_cast<LPARAM>(download->bytesPerSecond) : 0);
      return;
    }
    default:
      return;
  }
}
