// The shell's folder browser. On the headless desktop SHBrowseForFolderW shows nothing and
// waits, as the real browser does, until the simulated user answers it (a folder, an item
// without a file-system path, or cancel; platform/shell/folder_answers.h). On a display it
// shows the desktop's own folder dialog (platform/shell/folder_dialog.h). Meanwhile it keeps
// the calling thread's messages flowing, and a WM_QUIT ends it as a cancel. The shell log
// records each browser when it opens and when it closes.
#include <objbase.h>
#include <shlobj.h>
#include <unistd.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/shell/folder_answers.h"
#include "platform/shell/folder_dialog.h"
#include "platform/shell/shell_log.h"

// The stand-in's item: whether it has a file-system path, and the path (NUL-terminated) after
// the header in the same block.
struct _ITEMIDLIST {
  uint32_t hasPath;
  uint32_t length;  // characters, without the NUL
};

namespace {

constexpr useconds_t kAnswerPollMicroseconds = 1000;

PIDLIST_ABSOLUTE MakeItem(const std::wstring& path, bool hasPath) {
  auto* item = static_cast<ITEMIDLIST*>(CoTaskMemAlloc(sizeof(ITEMIDLIST) + (path.size() + 1) * sizeof(WCHAR)));
  if (!item) return nullptr;
  item->hasPath = hasPath ? 1 : 0;
  item->length = static_cast<uint32_t>(path.size());
  auto* text = reinterpret_cast<WCHAR*>(item + 1);
  std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return item;
}

std::wstring OwnerField(HWND owner) { return std::to_wstring(reinterpret_cast<uintptr_t>(owner)); }

void LogClosed(HWND owner, const std::wstring& answer, const std::wstring& folder) {
  platform::AppendShellLog({platform::kFolderPickerClosedKind, {OwnerField(owner), answer, folder}});
}

// Dispatches what the thread has; true when a WM_QUIT came, which is posted again.
bool QuitArrived() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return true;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return false;
}

// Waits for the simulated user's answer, keeping the thread's messages flowing.
platform::FolderAnswer WaitForAnswer() {
  for (;;) {
    if (QuitArrived()) return {platform::kQuitAnswer, L""};
    if (std::optional<platform::FolderAnswer> answer = platform::TakeFolderAnswer()) return *answer;
    usleep(kAnswerPollMicroseconds);
  }
}

}  // namespace

PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const HWND owner = info->hwndOwner;
  const std::wstring title = info->lpszTitle ? info->lpszTitle : L"";
  platform::AppendShellLog({platform::kFolderPickerOpenedKind, {OwnerField(owner), title, std::to_wstring(info->ulFlags)}});
  const platform::FolderAnswer answer =
      platform::shell::FolderDialogWanted() ? platform::shell::RunFolderDialog(owner, title) : WaitForAnswer();
  if (answer.kind == platform::kFolderAnswer) {
    LogClosed(owner, answer.kind, answer.folder);
    return MakeItem(answer.folder, true);
  }
  if (answer.kind == platform::kUnreadableAnswer) {
    LogClosed(owner, answer.kind, L"");
    return MakeItem(L"::{Network}", false);
  }
  LogClosed(owner, answer.kind == platform::kQuitAnswer ? platform::kQuitAnswer : platform::kCancelAnswer, L"");
  return nullptr;
}

BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE item, LPWSTR path) {
  if (!path) return FALSE;
  path[0] = L'\0';
  if (!item || !item->hasPath || item->length >= MAX_PATH) return FALSE;
  std::memcpy(path, reinterpret_cast<const WCHAR*>(item + 1), (item->length + 1) * sizeof(WCHAR));
  return TRUE;
}
