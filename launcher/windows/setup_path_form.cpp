#include "launcher/windows/setup_path_form.h"

#include <memory>
#include <utility>

#include "base/async_modal_runner.h"
#include "base/disk_space.h"
#include "base/format.h"
#include "base/launcher_dirs.h"
#include "base/path_text.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/core/text_keys.h"
#include "launcher/windows/folder_dialog.h"
#include "launcher/windows/size_text.h"
#include "ui/controls/label.h"
#include "ui/core/box.h"
#include "ui/core/event_args.h"

namespace {

constexpr const wchar_t* kPathLabelName = L"text_set_path";
constexpr const wchar_t* kNeedSpaceLabelName = L"lable_need_space";
constexpr const wchar_t* kFreeSpaceLabelName = L"lable_free_space";
constexpr const wchar_t* kInstallButtonName = L"btn_ok";
constexpr const wchar_t* kChangeButtonName = L"btn_change";
constexpr const wchar_t* kCloseButtonName = L"btn_close";

constexpr const wchar_t* kNeedSpaceKey = L"STRING_INSTALL_NEED_SPACE";
constexpr const wchar_t* kFreeSpaceKey = L"STRING_INSTALL_FREE_SPACE";
constexpr const wchar_t* kSelectPathKey = L"STRING_SELECT_PATH";

constexpr const wchar_t* kShortOfRoomColor = L"red";
constexpr const wchar_t* kFreeSpaceColor = L"graya2";

}  // namespace

std::wstring InstallPathUnder(const std::wstring& folder) {
  return NormalizePath(folder, true) + kDefaultGameFolderName;
}

SetupPathForm* SetupPathForm::Open(LauncherData& model, HWND owner, ResultCallback callback) {
  auto* form = new SetupPathForm(model);
  // OpenOver deletes the form when it fails.
  return form->OpenOver(owner, kClassName, std::move(callback)) ? form : nullptr;
}

void SetupPathForm::OnLayoutReady() {
  if (auto* root = dynamic_cast<ui::Box*>(GetRoot())) {
    root->AttachBubbledEvent(ui::EventKind::Click, BindWeak([this](ui::EventArgs* event) { return OnButtonClick(event); }));
  }
  pathLabel_ = dynamic_cast<ui::Label*>(ControlByName(kPathLabelName));
  needSpaceLabel_ = dynamic_cast<ui::Label*>(ControlByName(kNeedSpaceLabelName));
  freeSpaceLabel_ = dynamic_cast<ui::Label*>(ControlByName(kFreeSpaceLabelName));
  // Enter installs; Tab reaches the other buttons from here.
  if (ui::Control* install = ControlByName(kInstallButtonName)) install->RequestFocus();
  // The stored folder as it stands: Install without a change installs there.
  ShowInstallPath(model_.Settings().gamePath, false);
}

bool SetupPathForm::SetPath(const std::wstring& folder, bool persist) {
  return ShowInstallPath(InstallPathUnder(folder), persist);
}

bool SetupPathForm::ShowInstallPath(const std::wstring& installPath, bool persist) {
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
  // A path the system cannot take (longer than MAX_PATH) is refused like a drive without
  // figures rather than cut short, which would install somewhere else.
  if (installPath.size() >= MAX_PATH || !GetDiskSpace(installPath, totalBytes, freeBytes)) {
    // Over this dialog, which its closing gives back; over the main window it would enable the
    // main window under the open dialog.
    model_.ShowMessageBox(GetHWND(), kErrorNoticeKey, kInvalidDiskSpaceKey, L"", kConfirmKey, nullptr);
    return false;
  }
  if (persist) {
    model_.ChangeSettings([&](EnvConfig& settings) { settings.gamePath = installPath; });
    model_.WriteEnvConfig();
    model_.ReadGameVersion();
    model_.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
  }
  if (pathLabel_) pathLabel_->SetText(installPath);
  ShowFigures(freeBytes);
  return true;
}

// The language text with the figure in its one placeholder; the text is filled, never used as a
// format. The figure is isolated as a left-to-right run, so that an Arabic sentence keeps its
// number and unit together ("4.00G") instead of splitting them round its own words.
std::wstring SetupPathForm::FigureText(const wchar_t* key, uint64_t bytes) const {
  return FillTextPlaceholder(model_.LanguageText(key), SentenceFigure(SizeText(bytes)));
}

void SetupPathForm::ShowFigures(uint64_t freeBytes) {
  if (needSpaceLabel_) needSpaceLabel_->SetText(FigureText(kNeedSpaceKey, kNeededBytes));
  if (!freeSpaceLabel_) return;
  freeSpaceLabel_->SetText(FigureText(kFreeSpaceKey, freeBytes));
  freeSpaceLabel_->SetStateTextColor(ui::ControlState::Normal,
                                     freeBytes < kNeededBytes ? kShortOfRoomColor : kFreeSpaceColor);
  freeSpaceLabel_->Invalidate();
}

void SetupPathForm::ChooseFolder() {
  if (Answered()) return;
  auto dialog = std::make_unique<FolderDialog>(GetHWND());
  dialog->SetTitle(model_.LanguageText(kSelectPathKey));
  dialog->SetCallback(BindWeak([this](int chosen, const std::wstring& folder) { OnFolderChosen(chosen, folder); }));
  zav_comp::AsyncModalRunnerManager::Instance().StartModal(std::move(dialog));
}

void SetupPathForm::OnFolderChosen(int chosen, const std::wstring& folder) {
  // A dialog that has answered is on its way out: a late pick changes nothing.
  if (chosen == 0 || Answered()) return;
  SetPath(folder, true);
}

void SetupPathForm::Confirm() { Answer(1); }

void SetupPathForm::Cancel() { Answer(0); }

bool SetupPathForm::OnButtonClick(ui::EventArgs* event) {
  if (!event || !event->sender) return true;
  const std::wstring& name = event->sender->name;
  if (name == kInstallButtonName) {
    Confirm();
  } else if (name == kChangeButtonName) {
    ChooseFolder();
  } else if (name == kCloseButtonName) {
    Cancel();
  }
  return true;
}

void SetupPathForm::OnCloseCommand() { Cancel(); }

bool SetupPathForm::OnDialogKey(WPARAM key) {
  if (key == VK_ESCAPE) Cancel();
  if (key == VK_RETURN) Confirm();
  return false;
}
