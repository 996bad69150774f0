// The settings window: a modal dialog over the main window with three tab labels on the left
// and, on the right, one scrolling list holding the three settings pages one below the other
// (general settings, game files, version information; setting_pages.h). Choosing a label
// scrolls the pages, animated, to its page; scrolling the pages moves the label selection to
// the page at the top.
//
// The window works on its own copy of the user settings: the general page changes only the
// copy, Confirm hands it to LauncherData::ApplySettings once (the dialog answers once), Cancel
// drops it. Choosing a game folder, repairing and starting an update act at once.
//
// UI thread only. The object deletes itself with its window.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "launcher/core/env_config.h"
#include "launcher/windows/launcher_dialog.h"

class LauncherData;

namespace ui {
class ListBox;
}  // namespace ui

namespace SettingComponents {
class TabLabel;
class TabPage;
}  // namespace SettingComponents

class SettingForm : public LauncherDialog {
 public:
  static constexpr const wchar_t* kClassName = L"SettingForm";
  static constexpr const wchar_t* kWindowName = L"SettingForm";
  static constexpr const wchar_t* kLayoutFolder = L"setting";
  static constexpr const wchar_t* kLayoutFile = L"skin.xml";
  static constexpr int32_t kPageCount = 3;

  // Creates and shows the window over `owner`; `closed` hears 1 after Confirm and 0 otherwise,
  // on a later turn of the UI loop. Null when it could not be made: the owner stays enabled
  // and the callback is never called.
  static SettingForm* Open(LauncherData& model, HWND owner, std::function<void(int32_t)> closed);

  // Applies the copy, closes the window and reports 1; only the first answer counts.
  void Confirm();
  // Closes the window and reports 0; only the first answer counts.
  void Cancel();
  // Makes the label of the page current and scrolls the pages to it; nothing outside 0-2.
  void SelectTab(int32_t index);

  // The working copy the general page edits.
  EnvConfig settings;

  LauncherData& model() const { return model_; }
  int32_t currentTab() const { return currentTab_; }
  SettingComponents::TabPage* Page(int32_t index) const;

  LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnLayoutReady() override;

 protected:
  // The system close command cancels.
  void OnCloseCommand() override { Cancel(); }
  // Escape cancels and Enter confirms, except in a speed field: there either key commits the
  // field and the window stays.
  bool OnDialogKey(WPARAM key) override;
  ~SettingForm() override = default;

 private:
  explicit SettingForm(LauncherData& model)
      : LauncherDialog(kClassName, kLayoutFolder, kLayoutFile), model_(model) {}

  bool OnButtonClick(ui::EventArgs* event);
  bool OnTabLabelSelect(ui::EventArgs* event);
  bool OnPageScroll(ui::EventArgs* event);
  // The labels show `index` as the current page: its name in the current tab's colour.
  void MarkLabels(int32_t index);
  // Every page brings its enabled states and texts up to date.
  void RefreshPages();
  void BuildTabs();

  LauncherData& model_;
  ui::ListBox* tabLabels_ = nullptr;
  ui::ListBox* pages_ = nullptr;
  int32_t currentTab_ = -1;
  std::array<SettingComponents::TabLabel*, kPageCount> labels_{};
  std::array<SettingComponents::TabPage*, kPageCount> pageList_{};
};

// Lets the main window's settings button open the settings window of this model.
void ConnectSettingsWindow(LauncherData& model);
