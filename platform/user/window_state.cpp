// What a window shows of itself: IsWindow, IsWindowVisible, IsIconic, ShowWindow,
// EnableWindow, IsWindowEnabled, SetForegroundWindow, GetForegroundWindow, AttachThreadInput,
// GetLastActivePopup.
// Windows of other processes are read from what their process published.
#include <windows.h>

#include <optional>

#include "platform/user/desktop.h"
#include "platform/user/process_messages.h"
#include "platform/user/thread_queue.h"
#include "platform/user/top_level_windows.h"
#include "platform/user/window_calls.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

// The style of any window of the session, nullopt for no window.
std::optional<DWORD> StyleOf(HWND window) {
  {
    KernelLock lock = LockKernel();
    if (auto record = user::FindWindowRecord(window)) return record->style;
  }
  if (auto published = user::FindPublishedWindow(window)) return published->style;
  return std::nullopt;
}

// The style ShowWindow gives a window, from its current one.
DWORD StyleAfterShow(DWORD style, int command) {
  constexpr DWORD kSizeStates = WS_MINIMIZE | WS_MAXIMIZE;
  switch (command) {
    case SW_HIDE:
      return style & ~static_cast<DWORD>(WS_VISIBLE);
    case SW_SHOW:
    case SW_SHOWNA:
      return style | WS_VISIBLE;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      return (style & ~kSizeStates) | WS_VISIBLE | WS_MINIMIZE;
    case SW_SHOWMAXIMIZED:
      return (style & ~kSizeStates) | WS_VISIBLE | WS_MAXIMIZE;
    default:  // SW_SHOWNORMAL, SW_SHOWNOACTIVATE, SW_RESTORE, SW_SHOWDEFAULT
      return (style & ~kSizeStates) | WS_VISIBLE;
  }
}

}  // namespace

BOOL WINAPI IsWindow(HWND window) {
  if (window == user::DesktopHandle()) return TRUE;
  return StyleOf(window).has_value();
}

BOOL WINAPI IsWindowVisible(HWND window) {
  {
    // A child is visible only while every window above it is.
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecord(window);
    if (record) {
      for (; record; record = user::FindWindowRecord(record->parent)) {
        if (!(record->style & WS_VISIBLE)) return FALSE;
      }
      return TRUE;
    }
  }
  auto published = user::FindPublishedWindow(window);
  return published && (published->style & WS_VISIBLE);
}

BOOL WINAPI IsIconic(HWND window) {
  std::optional<DWORD> style = StyleOf(window);
  return style && (*style & WS_MINIMIZE);
}

BOOL WINAPI IsWindowEnabled(HWND window) {
  std::optional<DWORD> style = StyleOf(window);
  return style && !(*style & WS_DISABLED);
}

BOOL WINAPI ShowWindow(HWND window, int command) {
  if (command < SW_HIDE || command > SW_FORCEMINIMIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) {
    lock.unlock();
    if (auto published = user::FindPublishedWindow(window)) {
      return user::ShowInProcess(*published, command);
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (record->queue.get() != &user::CurrentQueue()) {
    lock.unlock();
    return static_cast<BOOL>(
        user::RunOnWindowThread(window, [window, command] { return ShowWindow(window, command); }));
  }
  DWORD before = record->style;
  DWORD after = StyleAfterShow(before, command);
  bool wasVisible = before & WS_VISIBLE;
  bool visible = after & WS_VISIBLE;
  if (wasVisible != visible) {
    lock.unlock();
    user::CallLocalProcedure(window, WM_SHOWWINDOW, visible, 0);
    lock.lock();
    if (!user::FindWindowRecord(window)) return wasVisible;
    after = StyleAfterShow(record->style, command);
  }
  record->style = after;
  user::ReleaseAndPublish(lock, *record);
  return wasVisible;
}

BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool wasDisabled = record->style & WS_DISABLED;
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    record->style &= ~static_cast<DWORD>(WS_DISABLED);
  } else {
    record->style |= WS_DISABLED;
  }
  user::ReleaseAndPublish(lock, *record);
  SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL WINAPI SetForegroundWindow(HWND window) {
  HWND topLevel = nullptr;
  {
    KernelLock lock = LockKernel();
    if (auto record = user::FindWindowRecord(window)) {
      topLevel = user::TopLevelAncestor(window);
      auto top = user::FindWindowRecord(topLevel);
      if (auto owner = user::FindWindowRecord(top->owner)) owner->lastActivePopup = topLevel;
    }
  }
  if (!topLevel && user::FindPublishedWindow(window)) topLevel = window;
  if (!topLevel) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  user::BringToForeground(topLevel);
  return TRUE;
}

HWND WINAPI GetForegroundWindow() { return user::ForegroundWindow(); }

BOOL WINAPI AttachThreadInput(DWORD attachThread, DWORD attachToThread, BOOL) {
  if (attachThread == 0 || attachToThread == 0 || attachThread == attachToThread) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

HWND WINAPI GetLastActivePopup(HWND window) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) {
    lock.unlock();
    if (user::FindPublishedWindow(window)) return window;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto popup = user::FindWindowRecord(record->lastActivePopup);
  bool usable = popup && popup->owner == window && (popup->style & WS_VISIBLE) &&
                !(popup->style & WS_DISABLED);
  return usable ? popup->handle : window;
}
