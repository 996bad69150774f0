// Test API: the simulated user answers the shell's folder browser (SHBrowseForFolderW) of any
// process of the session, and the shell log tells which browsers were shown and how they ended.
// A browser stays open, blocking the thread that shows it, until an answer is there; answers
// given before it opens wait for it, oldest first.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform::testing {

// The user chooses a folder (Windows form, as the browser hands it back).
void ChooseFolderInPicker(const std::wstring& folder);
// The user chooses an item that has no file-system path (a virtual folder).
void ChooseUnreadableItemInPicker();
// The user cancels the browser.
void CancelFolderPicker();
// Drops answers that no browser has taken.
void ClearFolderPickerAnswers();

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
