// Shell_NotifyIconW: the notification area of the headless desktop. The icons of the process are
// kept here; every call that takes effect is recorded in the session's shell log with what a
// person would see.
#include "platform/shell/notify_icons.h"

#include <shellapi.h>

#include <algorithm>
#include <mutex>

#include "platform/shell/shell_log.h"

namespace platform::shell {
namespace {

// The lock covers the list and its entries; Shell_NotifyIconW holds it until the change is also
// logged, so this process's records follow the order of its changes.
struct IconTable {
  std::mutex lock;
  std::vector<NotifyIcon> icons;
};

// The table is allocated once and not deleted, so it stays usable for calls made while static
// objects are being destroyed at exit.
IconTable& Icons() {
  static auto* table = new IconTable;
  return *table;
}

// A member's text up to its first zero, never beyond the member.
template <size_t N>
std::wstring MemberText(const WCHAR (&member)[N]) {
  return std::wstring(member, std::find(member, member + N, L'\0'));
}

std::wstring Decimal(uint64_t value) { return std::to_wstring(value); }
std::wstring HandleText(const void* handle) { return Decimal(reinterpret_cast<uintptr_t>(handle)); }

// The default stands for NIM_SETVERSION, as Shell_NotifyIconW refuses unknown messages before
// anything is recorded.
const wchar_t* CommandName(DWORD message) {
  switch (message) {
    case NIM_ADD: return L"add";
    case NIM_MODIFY: return L"modify";
    case NIM_DELETE: return L"delete";
    default: return L"version";
  }
}

// The icon's fields come from the kept entry, so a modify that changes only the tip still logs the
// whole icon. The balloon comes from the call itself, because NotifyIcon does not keep it. The
// field order must stay the one described at kTrayIconKind.
void Record(DWORD message, const NotifyIcon& icon, const NOTIFYICONDATAW& data) {
  const bool balloon = (message == NIM_ADD || message == NIM_MODIFY) && (data.uFlags & NIF_INFO);
  AppendShellLog({kTrayIconKind,
                  {CommandName(message), HandleText(icon.window), Decimal(icon.id), Decimal(icon.callbackMessage),
                   HandleText(icon.icon), icon.tip, Decimal(icon.version),
                   balloon ? MemberText(data.szInfoTitle) : L"", balloon ? MemberText(data.szInfo) : L"",
                   Decimal(balloon ? data.dwInfoFlags : 0)}});
}

// The members the call's flags name.
void Apply(NotifyIcon& icon, const NOTIFYICONDATAW& data) {
  // A member without its flag keeps its earlier value, or the default in a new icon.
  if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) icon.icon = data.hIcon;
  if (data.uFlags & NIF_TIP) icon.tip = MemberText(data.szTip);
}

}  // namespace

std::vector<NotifyIcon> CurrentNotifyIcons() {
  IconTable& table = Icons();
  std::lock_guard<std::mutex> hold(table.lock);
  return table.icons;
}

}  // namespace platform::shell

BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  using platform::shell::NotifyIcon;
  // Apply and Record read members throughout the structure, so a shorter one is refused; a larger
  // size passes.
  if (!data || data->cbSize < sizeof(NOTIFYICONDATAW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Deleting is exempt, so an icon can still be removed after its window is gone.
  if (message != NIM_DELETE && !IsWindow(data->hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  platform::shell::IconTable& table = platform::shell::Icons();
  std::lock_guard<std::mutex> hold(table.lock);
  // Window and id together identify an icon; two windows may use the same id.
  auto found = std::find_if(table.icons.begin(), table.icons.end(), [data](const NotifyIcon& icon) {
    return icon.window == data->hWnd && icon.id == data->uID;
  });
  switch (message) {
    case NIM_ADD: {
      if (found != table.icons.end()) break;
      NotifyIcon icon;
      icon.window = data->hWnd;
      icon.id = data->uID;
      platform::shell::Apply(icon, *data);
      table.icons.push_back(icon);
      platform::shell::Record(message, icon, *data);
      return TRUE;
    }
    case NIM_MODIFY:
      if (found == table.icons.end()) break;
      platform::shell::Apply(*found, *data);
      platform::shell::Record(message, *found, *data);
      return TRUE;
    case NIM_SETVERSION:
      if (found == table.icons.end()) break;
      // Apply does not touch the version, so it survives later modifies; a newly added icon starts
      // at 0.
      found->version = data->uVersion;
      platform::shell::Record(message, *found, *data);
      return TRUE;
    case NIM_DELETE: {
      if (found == table.icons.end()) break;
      // Erasing invalidates the iterator, so the record is made from a copy.
      const NotifyIcon gone = *found;
      table.icons.erase(found);
      platform::shell::Record(message, gone, *data);
      return TRUE;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  // The breaks above lead here: adding an icon that exists, or changing or deleting one that does
  // not.
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
