// The settings window's tab labels and its three pages (setting_form.h):
// - general (layout "setting/tab_page0.xml"): language, start with Windows, what closing does,
//   automatic updates and the two speed limits; it edits only the window's working copy;
// - game files ("setting/tab_page1.xml"): the game folder, chosen with the folder picker and
//   taken at once, and repair;
// - version ("setting/tab_page2.xml"): the launcher's and the game's versions and update
//   buttons, the agreement and privacy links.
// A page finds its controls by name inside itself; a missing control leaves its pointer null
// and what needs it undone. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "launcher/core/env_config.h"
#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/label.h"
#include "ui/controls/list_container_element.h"
#include "ui/controls/option.h"

class SettingForm;

namespace ui {
class Combo;
}  // namespace ui

namespace SettingComponents {

// The speed limits the fields accept, in KB/s, and what an empty field commits.
inline constexpr int32_t kMinSpeed = 100;
inline constexpr int32_t kMaxSpeed = 10240;
inline constexpr int32_t kEmptySpeed = 100;

// The field's text while the user types: the text cut back to the maximum when it reads as a
// number above it (more than ten digits and values past 32 bits count as above); nothing when
// the text may stay as it is.
std::optional<std::string> SpeedTextWhileTyping(const std::string& text);
// The speed a field's text commits: 100 for an empty text, else the number clamped to
// 100-10240 (too long or too large counts as above the maximum; text that is no number, as the
// minimum).
int32_t SpeedOnCommit(const std::string& text);

// The languages of the combo, by their settings index, in the order shown (Japanese is left
// out); the 18th entry repeats an index that is already listed.
inline constexpr int32_t kLanguageOrder[18] = {0, 6, 15, 14, 12, 9, 8, 1, 4, 3, 7, 10, 11, 17, 5, 13, 16, 2};
inline constexpr int32_t kShownLanguages = 17;

class TabLabel : public ui::ListContainerElement {
 public:
  ui::Label* nameLabel = nullptr;
};

class TabPage : public ui::ListContainerElement {
 public:
  // Takes the page's name and window and binds its controls.
  virtual void InitControls(const std::wstring& name, SettingForm* form);
  // Forgets what InitControls bound.
  virtual void ResetControls() {}
  // Brings enabled states and texts up to date.
  virtual void Refresh() {}
  // Closes open drop-downs.
  virtual void CloseDropDowns() {}

 protected:
  template <class T>
  T* Find(const wchar_t* name) {
    std::wstring key = name;
    return dynamic_cast<T*>(FindMatching(&ui::MatchNameVisitor, &key, 0));
  }
  // Gives the named control the tooltip text id; nothing when it is missing.
  void SetTooltipId(const wchar_t* name, const wchar_t* id);

  SettingForm* form = nullptr;
};

class TabPageNormal : public TabPage {
 public:
  void InitControls(const std::wstring& name, SettingForm* form) override;
  void ResetControls() override;
  void CloseDropDowns() override;

  ui::Combo* languageCombo = nullptr;
  ui::CheckBox* startCheckBox = nullptr;
  ui::Option* trayOption = nullptr;
  ui::Option* exitOption = nullptr;
  ui::Option* autoOnOption = nullptr;
  ui::Option* autoOffOption = nullptr;

 private:
  // One speed group: its two options, its field and the two settings it edits.
  struct SpeedGroup {
    const wchar_t* noLimitOption;
    const wchar_t* limitOption;
    const wchar_t* field;
    bool EnvConfig::*limit;
    int32_t EnvConfig::*speed;
  };

  void InitLanguageCombo();
  void InitSpeedGroup(const SpeedGroup& group);
  bool OnLanguageSelect(ui::EventArgs* event);
  void OnSpeedTextChange(ui::Control* field);
  void OnSpeedCommit(ui::Control* field, int32_t EnvConfig::*speed);
};

class TabPageResource : public TabPage {
 public:
  void InitControls(const std::wstring& name, SettingForm* form) override;
  void ResetControls() override;
  void Refresh() override;

  // The folder picker's answer.
  void OnGameFolderChosen(bool chosen, const std::wstring& path);

  ui::Label* gamePathLabel = nullptr;
  ui::Button* findButton = nullptr;
  ui::Button* repairButton = nullptr;

 private:
  bool OnFindGameClick(ui::EventArgs* event);
  bool OnRepairClick(ui::EventArgs* event);
};

class TabPageVersion : public TabPage {
 public:
  void InitControls(const std::wstring& name, SettingForm* form) override;
  void ResetControls() override;
  void Refresh() override;

  ui::Button* launcherUpdateButton = nullptr;
  ui::Label* launcherVersionLabel = nullptr;
  ui::Button* gameUpdateButton = nullptr;
  ui::Label* gameVersionLabel = nullptr;

 private:
  bool OnLauncherUpdateClick(ui::EventArgs* event);
  bool OnGameUpdateClick(ui::EventArgs* event);
};

// The game runs. When its window can be brought to the front, the settings window is cancelled
// and the main window hides to the tray; otherwise the user is told that the game is running.
// False when no game runs: the caller goes on.
bool StopForRunningGame(SettingForm& form);

}  // namespace SettingComponents
