#include "launcher/windows/folder_dialog.h"

#include <objbase.h>

#include <utility>

#include "base/thread_registry.h"

FolderDialog::FolderDialog(HWND owner) {
  browseInfo_.hwndOwner = owner;
  browseInfo_.ulFlags = kBrowseFlags;
}

void FolderDialog::RunModal() {
  browseInfo_.lpszTitle = title_.c_str();
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browseInfo_);
  if (!item) {
    PostAnswer(0, std::wstring());
    return;
  }
  resultPath_ = PathOf(item);
  CoTaskMemFree(item);
  // An item without a path gives the opener nothing to use: it counts as a cancel rather than
  // as a choice of an empty folder, which would be taken for the working directory.
  if (resultPath_.empty()) {
    PostAnswer(0, std::wstring());
    return;
  }
  PostAnswer(1, resultPath_);
}

std::wstring FolderDialog::PathOf(PIDLIST_ABSOLUTE item) {
  WCHAR path[MAX_PATH] = {};
  if (!SHGetPathFromIDListW(item, path)) return std::wstring();
  return path;
}

void FolderDialog::PostAnswer(int chosen, const std::wstring& folder) const {
  if (!callback_) return;
  // The task holds its own copy: the runner deletes this dialog once RunModal has returned.
  ThreadRegistry::PostTask(kMainThreadId, [callback = callback_, chosen, folder] { callback(chosen, folder); });
}
