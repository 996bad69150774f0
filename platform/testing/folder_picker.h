// Test API: the simulated user answers the shell's folder browser (SHBrowseForFolderW) of any
// process of the session, and the shell log tells which browsers were shown and how they ended.
// A browser stays open, blocking the thread that shows it, until an answer is there; answers
// given before it opens wait for it, oldest first.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/shell/folder_dialog.h"

namespace platform::testing {

// The user chooses a folder (Windows form, as the browser hands it back).
void ChooseFolderInPicker(const std::wstring& folder);
// The user chooses an item that has no file-system path (a virtual folder).
void ChooseUnreadableItemInPicker();
// The user cancels the browser.
void CancelFolderPicker();
// Drops answers that no browser has taken.
void ClearFolderPickerAnswers();

// The window class of the folder dialog the desktop draws itself on a display: a field with
// the chosen folder's path, the list of the subfolders of the folder looked at, OK and Cancel.
inline constexpr const wchar_t* kFolderDialogClassName = shell::kFolderDialogClass;
// Browsers of this process show that dialog on the headless desktop too (true), for a test that
// plays a person using it, or wait for answers only (false, the default). Answers queued above
// end a shown dialog as well.
void ShowFolderDialogs(bool show);

struct FolderPickerShown {
  HWND owner = nullptr;
  std::wstring title;
  unsigned flags = 0;
  bool closed = false;
  // How it ended: "folder", "unreadable", "cancel", or "quit" (a WM_QUIT ended it).
  std::wstring answer;
  std::wstring folder;
};

// The browsers shown in the session, oldest first, with how each ended (closed false while it
// is still open). Browsers are matched to their ends in order per owner.
std::vector<FolderPickerShown> FolderPickersShown();

}  // namespace platform::testing
