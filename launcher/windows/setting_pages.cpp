/*
 * Fills the three settings pages and connects their controls. Each page's InitControls first
 * stores the form, then finds controls by name, loads their state, attaches handlers and ends with
 * Refresh. The general page's handlers write only to form->settings, and a typed speed gets there
 * when its field commits, not while typing. The other pages work on the LauncherData model
 * directly: a chosen game folder is stored at once, while repair and the update buttons cancel the
 * form and then start their work.
 */
#include "launcher/windows/setting_pages.h"

#include <charconv>
#include <memory>
#include <string_view>

#include "base/async_modal_runner.h"
#include "base/format.h"
#include "base/text_encoding.h"
#include "launcher/core/language_codes.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/state.h"
#include "launcher/windows/folder_dialog.h"
#include "launcher/windows/setting_form.h"
#include "launcher/windows/update_activity.h"
#include "ui/controls/combo.h"
#include "ui/controls/rich_edit.h"
#include "ui/core/event_args.h"
#include "ui/core/language_table.h"
#include "ui/core/window.h"

namespace SettingComponents {

namespace {

constexpr const wchar_t* kLanguageItemClass = L"language_item";
constexpr const wchar_t* kVersionLabelKey = L"STRING_VERSION_LABEL";
constexpr const wchar_t* kSelectPathKey = L"STRING_SELECT_PATH";
// More significant digits than this never fit in 32 bits.
constexpr size_t kMaxSpeedDigits = 10;

// A decimal number as atoi reads it (blanks, a sign, the digits that follow), except that a
// number too long or too large for 32 bits reads as past the limit in its direction.
int64_t ReadNumber(std::string_view text) {
  // Worked through: "  -007" loses its blanks, notes the sign, skips the zeros and reads 7, giving
  // -7. "12ab" gives 12, and "abc" has no digits and gives 0.
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  while (at < text.size() && text[at] == '0') ++at;
  size_t end = at;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // Leading zeros are already skipped, so the length counts significant digits only:
  // "000000000500" is 500, not a number that is too long.
  const std::string_view digits = text.substr(at, end - at);
  int64_t value = 0;
  if (digits.size() > kMaxSpeedDigits || std::from_chars(digits.data(), digits.data() + digits.size(), value).ec ==
                                              std::errc::result_out_of_range) {
    value = int64_t{INT32_MAX} + 1;
  }
  // Ten digits can still pass 2147483647: "9999999999" fits in the 64-bit value and is brought
  // down to 2147483648 here, the same result as for a number with too many digits.
  if (value > INT32_MAX) value = int64_t{INT32_MAX} + 1;
  return negative ? -value : value;
}

std::wstring LanguageText(const std::wstring& key) { return ui::LanguageTable::Instance().Snapshot()->Text(key); }

// The speed fields' text; a control of another kind in their place has none.
std::string FieldText(ui::Control* field) {
  auto* edit = dynamic_cast<ui::RichEdit*>(field);
  return edit ? edit->GetUTF8Text() : std::string();
}

void SetFieldText(ui::Control* field, const std::string& text) {
  if (auto* edit = dynamic_cast<ui::RichEdit*>(field)) edit->SetUTF8Text(text);
}

// A null control matches no event, so handlers that compare with a member pointer stop acting once
// ResetControls has cleared it.
bool SentBy(const ui::EventArgs* event, const ui::Control* control) {
  return event && control && event->sender == control;
}

}  // namespace

std::optional<std::string> SpeedTextWhileTyping(const std::string& text) {
  // An emptied field stays empty while the user types a new number; SpeedOnCommit fills in a value
  // later.
  if (text.empty()) return std::nullopt;
  const int64_t value = ReadNumber(text);
  // Writing the number back also normalises it: "0500" becomes "500", "12a" becomes "12", "-"
  // becomes "0" and "20000" becomes "10240". "50" stays although it is below the minimum, because
  // it may be the start of "500"; the minimum waits for SpeedOnCommit.
  std::string shown = std::to_string(value > kMaxSpeed ? kMaxSpeed : value);
  // Set only when it differs: the field reports every change of its text, its own included.
  if (shown == text) return std::nullopt;
  return shown;
}

int32_t SpeedOnCommit(const std::string& text) {
  if (text.empty()) return kEmptySpeed;
  const int64_t value = ReadNumber(text);
  if (value < kMinSpeed) return kMinSpeed;
  if (value > kMaxSpeed) return kMaxSpeed;
  // Both bounds have been checked, so the value lies in 100-10240 and the narrowing loses nothing.
  return static_cast<int32_t>(value);
}

// ---- Every page.

void TabPage::InitControls(const std::wstring& pageName, SettingForm* owner) {
  name = pageName;
  // The derived pages call this before anything else, since their binding code and handlers reach
  // the settings and the model through form.
  form = owner;
}

void TabPage::SetTooltipId(const wchar_t* controlName, const wchar_t* id) {
  if (auto* control = Find<ui::Control>(controlName)) control->SetTooltipTextId(id);
}

bool StopForRunningGame(SettingForm& form) {
  LauncherData& model = form.model();
  if (!model.IsGameRunning()) return false;
  if (model.ActivateGameWindow()) {
    form.Cancel();
    model.NotifyMainWindow(LauncherMessage::HideToTray, 0, 0);
    return true;
  }
  // A game without a window to bring forward still runs: its files stay as they are.
  model.ShowMessageBox(form.GetHWND(), L"STRING_ERROR_NOTICE", L"STRING_ERROR_EXCEED_MAX_GAME_INSTANCE", L"",
                       L"STRING_CONFIRM", nullptr, false);
  return true;
}

// ---- General.

void TabPageNormal::InitControls(const std::wstring& pageName, SettingForm* owner) {
  TabPage::InitControls(pageName, owner);
  if (auto* languageBox = Find<ui::Control>(L"vbox_set_language")) {
    languageBox->SetVisibleAnimated(true);
    languageCombo = Find<ui::Combo>(L"combo_set_language");
  }
  if (languageCombo) InitLanguageCombo();
  SetTooltipId(L"speed_tip", L"STRING_DOWNLOAD_LIMIT_TIP");
  SetTooltipId(L"predlc_speed_tip", L"STRING_PREDLC_LIMIT_TIP");

  EnvConfig& settings = form->settings;
  startCheckBox = Find<ui::CheckBox>(L"checkbox_start");
  if (startCheckBox) {
    // The state is loaded before the handlers are attached, so loading it cannot write to the
    // copy. The option pairs and speed groups below keep the same order.
    startCheckBox->SetSelected(settings.automaticStart, false);
    startCheckBox->AttachEvent(ui::EventKind::Select, BindWeak([this](ui::EventArgs* event) {
      if (SentBy(event, startCheckBox)) form->settings.automaticStart = true;
      return true;
    }));
    startCheckBox->AttachEvent(ui::EventKind::Unselect, BindWeak([this](ui::EventArgs* event) {
      if (SentBy(event, startCheckBox)) form->settings.automaticStart = false;
      return true;
    }));
  }

  // A pair of options for one flag of the copy.
  const auto bindPair = [this](ui::Option*& on, ui::Option*& off, const wchar_t* onName, const wchar_t* offName,
                               bool EnvConfig::*flag) {
    on = Find<ui::Option>(onName);
    off = Find<ui::Option>(offName);
    // A lone option stays unbound: it could turn the flag one way but not back.
    if (!on || !off) return;
    const bool value = form->settings.*flag;
    on->SetSelected(value, false);
    off->SetSelected(!value, false);
    for (ui::Option* option : {on, off}) {
      const bool meaning = option == on;
      // Only Select is handled, unlike for the check box: the option being chosen writes its own
      // meaning, so the one being left has nothing to write. The captures are copies, because
      // bindPair's parameters are gone by the time the event comes.
      option->AttachEvent(ui::EventKind::Select, BindWeak([this, option, meaning, flag](ui::EventArgs* event) {
        if (SentBy(event, option)) form->settings.*flag = meaning;
        return true;
      }));
    }
  };
  bindPair(trayOption, exitOption, L"option_trayicon", L"option_exit", &EnvConfig::closeToHide);
  bindPair(autoOnOption, autoOffOption, L"option_on", L"option_off", &EnvConfig::autoUpdate);

  InitSpeedGroup({L"option_nolimit_speed", L"option_limit_speed", L"text_speed", &EnvConfig::downloadLimit,
                  &EnvConfig::downloadSpeed});
  InitSpeedGroup({L"predlc_option_nolimit_speed", L"predlc_option_limit_speed", L"predlc_text_speed",
                  &EnvConfig::predlcLimit, &EnvConfig::predlcSpeed});
  Refresh();
}

void TabPageNormal::InitLanguageCombo() {
  const int32_t current = form->settings.languageType;
  int32_t selection = 0;
  for (int32_t position = 0; position < kShownLanguages; ++position) {
    // The position is the row in the combo, the index is the number kept in the settings. Row 2
    // holds index 15, so its data id is "15" and a stored languageType of 15 selects row 2. A
    // languageType that matches no row leaves the first row selected.
    const int32_t index = kLanguageOrder[position];
    auto* item = new ui::ListContainerElement();
    item->ApplyClassNames(kLanguageItemClass);
    item->SetDataIdUtf8(std::to_string(index));
    item->SetUTF8Text(ui::LanguageTable::Instance().TextUtf8(LanguageNameKeyAt(index)));
    // An item the combo refuses still belongs to this loop and is deleted here.
    if (!languageCombo->Add(item)) {
      delete item;
      continue;
    }
    if (index == current) selection = position;
  }
  ui::ListBox* list = languageCombo->GetList();
  if (selection != languageCombo->GetSelectedIndex()) {
    languageCombo->SelectItemAt(selection);
    list->SelectItem(selection, false, false);
  }
  if (list->GetScrollRange().y == 0) {
    list->SetPosition(list->GetPosition());
    if (ui::Control* selected = list->GetItemAt(list->GetSelectedIndex())) list->ScrollItemToTop(selected);
  }
  // Attached last, so that the selection made above is not taken for a choice by the user.
  list->AttachEvent(ui::EventKind::Select, BindWeak([this](ui::EventArgs* event) { return OnLanguageSelect(event); }));
}

bool TabPageNormal::OnLanguageSelect(ui::EventArgs* event) {
  if (!event || event->kind != ui::EventKind::Select || !languageCombo) return false;
  ui::Control* item = languageCombo->GetList()->GetItemAt(languageCombo->GetList()->GetSelectedIndex());
  if (!item) return false;
  const std::string id = item->DataIdUtf8();
  int32_t index = 0;
  // The data id gives back the settings index, whatever row the item is in. An id that is no
  // number leaves index at 0.
  std::from_chars(id.data(), id.data() + id.size(), index);
  form->settings.languageType = index;
  return false;
}

void TabPageNormal::InitSpeedGroup(const SpeedGroup& group) {
  auto* noLimit = Find<ui::Option>(group.noLimitOption);
  auto* limit = Find<ui::Option>(group.limitOption);
  auto* field = Find<ui::Control>(group.field);
  if (!noLimit || !limit || !field) return;
  const bool limited = form->settings.*group.limit;
  noLimit->SetSelected(!limited, false);
  limit->SetSelected(limited, false);
  SetFieldText(field, std::to_string(form->settings.*group.speed));
  field->SetEnabled(limited);

  // The handlers outlive group, which the caller passes as a temporary, so its two member pointers
  // are copied into locals for them to capture.
  bool EnvConfig::*limitFlag = group.limit;
  int32_t EnvConfig::*speed = group.speed;
  for (ui::Option* option : {noLimit, limit}) {
    const bool meaning = option == limit;
    option->AttachEvent(ui::EventKind::Select,
                        BindWeak([this, option, meaning, limitFlag, field](ui::EventArgs* event) {
                          if (!SentBy(event, option)) return true;
                          form->settings.*limitFlag = meaning;
                          // The choice changes the flag and the field's enabled state but not the
                          // speed, so switching the limit off and on again keeps the number.
                          field->SetEnabled(meaning);
                          return true;
                        }));
  }
  field->AttachEvent(ui::EventKind::TextChange, BindWeak([this, field](ui::EventArgs* event) {
    if (SentBy(event, field)) OnSpeedTextChange(field);
    return true;
  }));
  // One commit handler serves both losing the focus and Enter. It reads the field afresh each
  // time, so a repeated run with the same text stores the same speed.
  const auto commit = BindWeak([this, field, speed](ui::EventArgs* event) {
    if (SentBy(event, field)) OnSpeedCommit(field, speed);
    return true;
  });
  field->AttachEvent(ui::EventKind::KillFocus, commit);
  field->AttachEvent(ui::EventKind::Return, commit);
  // The field takes no Tab character (its class turns "wanttab" off): Tab moves on to the next
  // control, Shift+Tab back, as from any other control of the window.
  field->AttachEvent(ui::EventKind::Tab, BindWeak([field](ui::EventArgs* event) {
    if (!SentBy(event, field)) return true;
    // GetKeyState is negative while the key is down, so the argument is true (forward) without
    // Shift and false (back) with it.
    if (ui::Window* window = field->GetWindow()) window->MoveFocus(GetKeyState(VK_SHIFT) >= 0);
    return true;
  }));
}

void TabPageNormal::OnSpeedTextChange(ui::Control* field) {
  // The copy is not touched here. Setting the text raises TextChange again, but the corrected text
  // reads back as itself, so the second pass sets nothing.
  if (const std::optional<std::string> shown = SpeedTextWhileTyping(FieldText(field))) SetFieldText(field, *shown);
}

void TabPageNormal::OnSpeedCommit(ui::Control* field, int32_t EnvConfig::*speed) {
  // The field and the copy end up with the same number: "50" turns into "100" in both. The text is
  // replaced only when it differs, which spares an extra TextChange.
  const int32_t value = SpeedOnCommit(FieldText(field));
  const std::string shown = std::to_string(value);
  if (FieldText(field) != shown) SetFieldText(field, shown);
  form->settings.*speed = value;
}

void TabPageNormal::CloseDropDowns() {
  // SettingForm calls this when the pages scroll, so that an open list does not stay behind while
  // its combo moves.
  if (languageCombo) languageCombo->Deactivate();
}

void TabPageNormal::ResetControls() {
  languageCombo = nullptr;
  startCheckBox = nullptr;
  trayOption = nullptr;
  exitOption = nullptr;
  autoOnOption = nullptr;
  autoOffOption = nullptr;
}

// ---- Game files.

void TabPageResource::InitControls(const std::wstring& pageName, SettingForm* owner) {
  TabPage::InitControls(pageName, owner);
  SetTooltipId(L"local_tip", L"STRING_RESOURCE_LOCAL_TIP");
  SetTooltipId(L"repair_tip", L"STRING_RESOURCE_REPAIR_TIP");
  gamePathLabel = Find<ui::Label>(L"text_game_path");
  // The path comes from the model, not from the working copy, because a folder choice takes effect
  // without Confirm.
  if (gamePathLabel) gamePathLabel->SetText(form->model().Settings().gamePath);
  findButton = Find<ui::Button>(L"btn_find_game");
  if (findButton) {
    findButton->AttachEvent(ui::EventKind::Click,
                            BindWeak([this](ui::EventArgs* event) { return OnFindGameClick(event); }));
  }
  repairButton = Find<ui::Button>(L"btn_repair_game");
  if (repairButton) {
    repairButton->AttachEvent(ui::EventKind::Click,
                              BindWeak([this](ui::EventArgs* event) { return OnRepairClick(event); }));
  }
  Refresh();
}

void TabPageResource::Refresh() {
  const StateSummary current = form->model().CurrentStateSummary();
  // A game update counts as running when the stage is neither none nor the launcher's and the id
  // lies from kPrepareStateId to kApplyUpdateStateId, both included. The range test relies on the
  // order of those ids. The folder button depends on this alone, while repair needs the whole
  // update machine idle.
  const bool gameUpdating = current.stage != kNoState && current.stage != kLauncherStage &&
                            current.id >= kPrepareStateId && current.id <= kApplyUpdateStateId;
  if (findButton) findButton->SetEnabled(!gameUpdating);
  if (repairButton) repairButton->SetEnabled(UpdateMachineIdle(form->model()));
}

bool TabPageResource::OnFindGameClick(ui::EventArgs* event) {
  if (!SentBy(event, findButton) || !findButton->GetWindow()) return true;
  auto dialog = std::make_unique<FolderDialog>(findButton->GetWindow()->GetHWND());
  dialog->SetTitle(LanguageText(kSelectPathKey));
  // Title and callback are set before StartModal takes the dialog, since the pointer is null after
  // the move. The answer comes through the callback, where a nonzero chosen means that a folder
  // was picked.
  dialog->SetCallback(
      BindWeak([this](int chosen, const std::wstring& folder) { OnGameFolderChosen(chosen != 0, folder); }));
  zav_comp::AsyncModalRunnerManager::Instance().StartModal(std::move(dialog));
  return true;
}

void TabPageResource::OnGameFolderChosen(bool chosen, const std::wstring& path) {
  if (!chosen) return;
  LauncherData& model = form->model();
  if (!model.IsGameInstalled(path)) {
    model.ShowMessageBox(form->GetHWND(), L"STRING_ERROR_NOTICE", L"STRING_ERROR_INVALID_GAME_PATH", L"",
                         L"STRING_CONFIRM", nullptr, false);
    return;
  }
  if (gamePathLabel) gamePathLabel->SetText(path);
  // The path goes into the copy as well as the model. The model's change counts at once and
  // outlasts Cancel, but Confirm hands the whole copy to ApplySettings, and an old path in it
  // could undo the choice.
  form->settings.gamePath = path;
  model.ChangeSettings([&path](EnvConfig& settings) { settings.gamePath = path; });
  model.WriteEnvConfig();
  // The version is read after the path has changed, and the main window is told to refresh only
  // when both are done.
  model.ReadGameVersion();
  model.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
  model.ReportUiClick("setting_button", "game_path");
}

bool TabPageResource::OnRepairClick(ui::EventArgs* event) {
  if (!SentBy(event, repairButton)) return true;
  if (StopForRunningGame(*form)) return true;
  repairButton->SetEnabled(false);
  LauncherData& model = form->model();
  // Cancelling drops any unconfirmed edits of the general page. From here on only the local model
  // reference is used, not the form or the page.
  form->Cancel();
  model.RepairGame();
  model.ReportUiClick("setting_button", "click_repair");
  return true;
}

void TabPageResource::ResetControls() {
  gamePathLabel = nullptr;
  findButton = nullptr;
  repairButton = nullptr;
}

// ---- Version.

void TabPageVersion::InitControls(const std::wstring& pageName, SettingForm* owner) {
  TabPage::InitControls(pageName, owner);
  launcherUpdateButton = Find<ui::Button>(L"btn_launcher_update");
  if (launcherUpdateButton) {
    launcherUpdateButton->AttachEvent(ui::EventKind::Click,
                                      BindWeak([this](ui::EventArgs* event) { return OnLauncherUpdateClick(event); }));
  }
  launcherVersionLabel = Find<ui::Label>(L"label_launcher_version");
  if (launcherVersionLabel) launcherVersionLabel->SetText(L"");
  gameUpdateButton = Find<ui::Button>(L"btn_game_update");
  if (gameUpdateButton) {
    gameUpdateButton->AttachEvent(ui::EventKind::Click,
                                  BindWeak([this](ui::EventArgs* event) { return OnGameUpdateClick(event); }));
  }
  gameVersionLabel = Find<ui::Label>(L"label_game_version");
  if (gameVersionLabel) gameVersionLabel->SetText(L"");
  for (const wchar_t* linkName : {L"btn_agreement", L"btn_privacy"}) {
    auto* link = Find<ui::Control>(linkName);
    if (!link) continue;
    const std::wstring buttonName = linkName;
    // OpenUrl gets a name rather than the button's own: btn_agreement passes "Service",
    // btn_privacy "Privacy". Both strings are captured by copy because they end with this pass of
    // the loop.
    const std::string link_name = buttonName == L"btn_agreement" ? "Service" : "Privacy";
    link->AttachEvent(ui::EventKind::Click, BindWeak([this, buttonName, link_name](ui::EventArgs* event) {
      if (event && event->sender && event->sender->GetName() == buttonName) form->model().OpenUrl(link_name);
      return true;
    }));
  }
  Refresh();
}

void TabPageVersion::Refresh() {
  const bool idle = UpdateMachineIdle(form->model());
  if (launcherUpdateButton) launcherUpdateButton->SetEnabled(idle);
  if (gameUpdateButton) gameUpdateButton->SetEnabled(idle);
  // The label's text holds the version's place; it is never read as a format.
  const std::wstring label = LanguageText(kVersionLabelKey);
  // One copy of the version strings feeds both labels, so they show the same moment.
  const VersionStrings versions = form->model().Versions();
  if (launcherVersionLabel) {
    launcherVersionLabel->SetText(FillTextPlaceholder(label, WideFromMultiByte(versions.launcherVersion, 0)));
  }
  if (gameVersionLabel) {
    gameVersionLabel->SetText(FillTextPlaceholder(label, WideFromMultiByte(versions.versionDisplayText, 0)));
  }
}

bool TabPageVersion::OnLauncherUpdateClick(ui::EventArgs* event) {
  if (!SentBy(event, launcherUpdateButton)) return true;
  LauncherData& model = form->model();
  model.ReportLauncherDetail("21", "", "", "");
  model.ReportAttribution("click_launch_update_launcher", "", "", "");
  // The window takes time to fade out after Cancel, so the button is disabled first to keep a
  // second click from starting another check.
  launcherUpdateButton->SetEnabled(false);
  form->Cancel();
  model.StartLauncherCheck();
  return true;
}

bool TabPageVersion::OnGameUpdateClick(ui::EventArgs* event) {
  if (!SentBy(event, gameUpdateButton)) return true;
  LauncherData& model = form->model();
  // The game's window is activated only if the game runs. Unlike StopForRunningGame, a running
  // game whose window cannot be brought forward shows no message here, and the handler goes on to
  // the check.
  if (model.IsGameRunning() && model.ActivateGameWindow()) {
    form->Cancel();
    model.NotifyMainWindow(LauncherMessage::HideToTray, 0, 0);
    return true;
  }
  model.ReportLauncherDetail("20", "", "", "");
  model.ReportAttribution("click_launch_update_game", "", "", "");
  gameUpdateButton->SetEnabled(false);
  form->Cancel();
  model.StartGameCheck(true, true);
  return true;
}

// With these pointers null, Refresh skips the four controls and SentBy turns away clicks of both
// update buttons.
void TabPageVersion::ResetControls() {
  launcherUpdateButton = nullptr;
  launcherVersionLabel = nullptr;
  gameUpdateButton = nullptr;
  gameVersionLabel = nullptr;
}

}  // namespace SettingComponents
