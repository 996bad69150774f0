// The install-path dialog that precedes a first installation: the folder the game goes into,
// the room the game needs and the room free on that drive, a "btn_change" that opens the folder
// picker for another parent folder, and "btn_ok" (Install, 1) and "btn_close" (0). Enter
// answers 1; Escape and the system close command 0 (LauncherDialog: once, on the UI thread).
//
// It opens on the stored game folder as it stands, which is where Install without a change
// installs. A folder picked in the picker becomes the game folder at once ("folder\Corvanth
// Game"): it is written to the user settings and announced to the main window even when the
// dialog is then cancelled. A folder whose drive cannot tell its free space is refused with an
// error box, and the previous folder and figures stay.
//
// UI thread only, but for the picker, which runs on a thread of its own. The object deletes
// itself with its window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "launcher/windows/launcher_dialog.h"
#include "ui/controls/label.h"

class LauncherData;

class SetupPathForm : public LauncherDialog {
 public:
  static constexpr const wchar_t* kClassName = L"SetupPathForm";
  static constexpr const wchar_t* kLayoutFolder = L"setup";
  static constexpr const wchar_t* kLayoutFile = L"skin.xml";
  // Below this much free room the free-space figure shows in red: the install needs it.
  static constexpr uint64_t kNeededBytes = uint64_t{4} << 30;

  // Creates and shows the dialog over `owner` (the main window); the callback hears 1 for
  // Install and 0 otherwise. Null when it could not be made: the owner stays enabled and the
  // callback is never called.
  static SetupPathForm* Open(LauncherData& model, HWND owner, ResultCallback callback);

  // Makes `folder`\"Corvanth Game" the folder shown with its figures; with `persist` also the
  // game folder, written to the settings and announced. False, with the error box, when the
  // folder's drive cannot tell its free space (nothing changes then).
  bool SetPath(const std::wstring& folder, bool persist);
  // Opens the folder picker over this dialog.
  void ChooseFolder();
  void Confirm();
  void Cancel();

  void OnLayoutReady() override;

 protected:
  void OnCloseCommand() override;
  bool OnDialogKey(WPARAM key) override;
  ~SetupPathForm() override = default;

 private:
  explicit SetupPathForm(LauncherData& model) : LauncherDialog(kClassName, kLayoutFolder, kLayoutFile), model_(model) {}

  // Shows the install folder and its drive's figures; with `persist` stores it as the game
  // folder first. False, with the error box, when the drive cannot tell its free space.
  bool ShowInstallPath(const std::wstring& installPath, bool persist);
  void ShowFigures(uint64_t freeBytes);
  std::wstring FigureText(const wchar_t* key, uint64_t bytes) const;
  bool OnButtonClick(ui::EventArgs* event);
  // The picker's answer, on the UI thread while the dialog lives.
  void OnFolderChosen(int chosen, const std::wstring& folder);

  LauncherData& model_;
  ui::Label* pathLabel_ = nullptr;
  ui::Label* needSpaceLabel_ = nullptr;
  ui::Label* freeSpaceLabel_ = nullptr;
};

// The folder the game is installed into when `folder` is picked: "Corvanth Game" inside it.
std::wstring InstallPathUnder(const std::wstring& folder);
