// The main window's pre-download area: the tab box "tab_predlc" with its four pages
// (tab_predlc.h), the page selection the engine asks for, the download notices while the
// pre-download machine is in its transfers, the title's moving dots on the UI tick, and the
// answers to the game client's pre-download questions.
//
// UI thread only. Owned by the main window, which binds it with its layout and resets it when
// it closes.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

class LauncherData;

namespace MainComponents {
class TabPreDlc;
class TabPreDlcDownload;
}  // namespace MainComponents

namespace ui {
class TabBox;
class Window;
}  // namespace ui

class PreDlcArea {
 public:
  static constexpr int32_t kPageCount = 4;
  static constexpr int32_t kDownloadPage = 2;

  explicit PreDlcArea(LauncherData& model) : model_(model) {}

  // Builds the four pages into the window's "tab_predlc" and shows the empty one; nothing when
  // the layout has no such tab box.
  void Init(ui::Window& window);
  // Closes the pop-up, resets and removes the pages.
  void Reset();

  // LauncherMessage::PreDownloadPage: a page of 0 to 3 is shown (another keeps the current
  // one), then the current page is refreshed with the phase.
  void SelectPage(int32_t page, int32_t phase);
  // The download notices belong to the pre-download while its machine transfers files: each
  // returns true when it was the pre-download's (the game area then leaves it alone).
  bool OnDownloadSpeed(WPARAM remainingSeconds, LPARAM bytesPerSecond);
  bool OnDownloadProgress(WPARAM total, LPARAM done);
  bool OnPauseChanged(LPARAM paused);
  // LauncherMessage::UiTick: the dots move on the download page; a pop-up of a page no longer
  // shown closes.
  void OnUiTick();
  // LauncherMessage::ThemeReloaded: the current page's texts again.
  void OnThemeReloaded();
  // The game client's questions 2526, 2528 and 2530: the reply leaves from the worker.
  void AnswerGame(UINT question);

  ui::TabBox* Tabs() const { return tabs_; }
  MainComponents::TabPreDlc* CurrentPage() const;

 private:
  MainComponents::TabPreDlcDownload* CurrentDownloadPage() const;

  LauncherData& model_;
  ui::TabBox* tabs_ = nullptr;
  std::array<MainComponents::TabPreDlc*, kPageCount> pages_{};
};
