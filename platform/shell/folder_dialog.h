// The folder dialog the desktop draws itself: what the shell's folder browser shows a person
// when the desktop is on a display (or a test asks for it). A modal window of the calling
// thread over its owner: the chosen folder's path in an editable field, the subfolders of the
// folder being looked at in a list (with ".." to go up), OK and Cancel; used with the mouse or
// the keyboard. It starts in the process's current folder.
#pragma once

#include <windows.h>

#include <string>

#include "platform/shell/folder_answers.h"

namespace platform::shell {

// The window class of the dialog.
inline constexpr const wchar_t* kFolderDialogClass = L"CorvanthFolderDialog";

// Whether the shell's folder browser shows the drawn dialog: on a display, or when a test of
// this process asked for it.
bool FolderDialogWanted();
void SetFolderDialogWanted(bool wanted);

// Shows the dialog and runs its messages until the person chooses a folder (kFolderAnswer
// with the folder in Windows form) or cancels (kCancelAnswer). A WM_QUIT ends it as
// kQuitAnswer and is posted again; an answer the simulated user queued meanwhile ends it too.
FolderAnswer RunFolderDialog(HWND owner, const std::wstring& title);

}  // namespace platform::shell
