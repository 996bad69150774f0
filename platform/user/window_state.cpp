// What a window shows of itself: IsWindow, IsWindowVisible, IsIconic, IsZoomed, ShowWindow,
// EnableWindow, IsWindowEnabled, SetForegroundWindow, GetForegroundWindow, GetLastActivePopup.
// Windows of other processes are read from what their process published.
#include <windows.h>

#include <optional>

#include "platform/user/activation.h"
#include "platform/user/desktop.h"
#include "platform/user/process_messages.h"
#include "platform/user/thread_queue.h"
#include "platform/user/top_level_windows.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_position.h"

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

enum class SizeState { kKeep, kNormal, kMinimized, kMaximized };

// What a ShowWindow command does.
struct ShowPlan {
  bool visible;
  SizeState size;
  bool activate;
};

ShowPlan PlanFor(int command) {
  switch (command) {
    case SW_HIDE:
      return {false, SizeState::kKeep, false};
    case SW_SHOW:
      return {true, SizeState::kKeep, true};
    case SW_SHOWNA:
      return {true, SizeState::kKeep, false};
    case SW_SHOWMINIMIZED:
      return {true, SizeState::kMinimized, true};
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      return {true, SizeState::kMinimized, false};
    case SW_SHOWMAXIMIZED:
      return {true, SizeState::kMaximized, true};
    case SW_SHOWNOACTIVATE:
      return {true, SizeState::kNormal, false};
    default:  // SW_SHOWNORMAL, SW_RESTORE, SW_SHOWDEFAULT
      return {true, SizeState::kNormal, true};
  }
}

// Where a minimised window goes, and its size there.
constexpr POINT kMinimizedPosition = {-32000, -32000};
constexpr SIZE kMinimizedSize = {160, 28};

// Changes the window's size state for the plan and returns the rectangle it takes; nullopt
// when the size state stays. Without the kernel lock.
std::optional<RECT> ChangeSizeState(HWND window, SizeState size) {
  RECT restored;
  DWORD style;
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecord(window);
    if (!record) return std::nullopt;
    style = record->style;
    bool minimized = style & WS_MINIMIZE;
    bool maximized = style & WS_MAXIMIZE;
    bool normal = !minimized && !maximized;
    if (size == SizeState::kKeep || (size == SizeState::kMinimized && minimized) ||
        (size == SizeState::kMaximized && maximized) || (size == SizeState::kNormal && normal)) {
      return std::nullopt;
    }
    if (normal) record->restored = record->rect;
    if (size == SizeState::kMinimized) record->restoreToMaximized = maximized;
    record->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
    if (size == SizeState::kMinimized) record->style |= WS_MINIMIZE;
    if (size == SizeState::kMaximized) record->style |= WS_MAXIMIZE;
    style = record->style;
    restored = record->restored;
    user::ReleaseAndPublish(lock, *record);
  }
  switch (size) {
    case SizeState::kMinimized:
      return RECT{kMinimizedPosition.x, kMinimizedPosition.y,
                  kMinimizedPosition.x + kMinimizedSize.cx, kMinimizedPosition.y + kMinimizedSize.cy};
    case SizeState::kMaximized: {
      // The track sizes are for the primary monitor; on another one they move with it.
      MINMAXINFO limits = user::QueryMinMaxInfo(window, style);
      MONITORINFO monitor = {};
      monitor.cbSize = sizeof(monitor);
      GetMonitorInfoW(MonitorFromRect(&restored, MONITOR_DEFAULTTONEAREST), &monitor);
      LONG left = monitor.rcMonitor.left + limits.ptMaxPosition.x;
      LONG top = monitor.rcMonitor.top + limits.ptMaxPosition.y;
      return RECT{left, top, left + limits.ptMaxSize.x, top + limits.ptMaxSize.y};
    }
    default:
      return restored;
  }
}

// ShowWindow on the window's own thread.
BOOL ShowOnThread(HWND window, int command) {
  bool wasVisible;
  bool wasActive;
  bool topLevel;
  ShowPlan plan = PlanFor(command);
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecord(window);
    if (!record) return FALSE;
    wasVisible = record->style & WS_VISIBLE;
    wasActive = user::CurrentQueue().active == window;
    topLevel = record->IsTopLevel();
    if (command == SW_RESTORE && (record->style & WS_MINIMIZE) && record->restoreToMaximized) {
      plan.size = SizeState::kMaximized;
    }
  }
  if (!plan.visible) {
    if (!wasVisible) return FALSE;
    user::CallLocalProcedure(window, WM_SHOWWINDOW, FALSE, 0);
    user::PositionWindow({window, nullptr, 0, 0, 0, 0,
                          SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE});
    return TRUE;
  }
  if (!wasVisible) user::CallLocalProcedure(window, WM_SHOWWINDOW, TRUE, 0);
  UINT flags = SWP_SHOWWINDOW | SWP_NOZORDER;
  WINDOWPOS pos{window, HWND_TOP, 0, 0, 0, 0, 0};
  if (std::optional<RECT> rect = ChangeSizeState(window, plan.size)) {
    pos.x = rect->left;
    pos.y = rect->top;
    pos.cx = rect->right - rect->left;
    pos.cy = rect->bottom - rect->top;
    flags |= SWP_FRAMECHANGED;
  } else {
    flags |= SWP_NOSIZE | SWP_NOMOVE;
  }
  if (plan.activate && topLevel) {
    flags &= ~static_cast<UINT>(SWP_NOZORDER);
  } else {
    flags |= SWP_NOACTIVATE;
  }
  pos.flags = flags;
  user::PositionWindow(pos);
  if (plan.size == SizeState::kMinimized && !plan.activate && wasActive) {
    user::WindowLeaving(window);
  }
  return wasVisible;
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

BOOL WINAPI IsZoomed(HWND window) {
  std::optional<DWORD> style = StyleOf(window);
  return style && (*style & WS_MAXIMIZE);
}

BOOL WINAPI ShowWindow(HWND window, int command) {
  if (command < SW_HIDE || command > SW_FORCEMINIMIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    KernelLock lock = LockKernel();
    if (!user::FindWindowRecord(window)) {
      lock.unlock();
      if (auto published = user::FindPublishedWindow(window)) {
        return user::ShowInProcess(*published, command);
      }
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
  }
  return static_cast<BOOL>(
      user::RunOnWindowThread(window, [window, command] { return ShowOnThread(window, command); }));
}

BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecordOrFail(window);
    if (!record) return FALSE;
    if (record->queue.get() != &user::CurrentQueue()) {
      lock.unlock();
      return static_cast<BOOL>(
          user::RunOnWindowThread(window, [=] { return EnableWindow(window, enable); }));
    }
    bool wasDisabled = record->style & WS_DISABLED;
    if (wasDisabled == !enable) return wasDisabled;
  }
  // Whatever the window was doing with the mouse ends before it is disabled.
  if (!enable) user::CallLocalProcedure(window, WM_CANCELMODE, 0, 0);
  bool wasDisabled;
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecord(window);
    if (!record) return FALSE;
    wasDisabled = record->style & WS_DISABLED;
    if (enable) {
      record->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
      record->style |= WS_DISABLED;
    }
    user::ReleaseAndPublish(lock, *record);
  }
  if (!enable) {
    bool heldFocus;
    {
      KernelLock lock = LockKernel();
      HWND focus = user::CurrentQueue().focus;
      heldFocus = focus && user::IsSameOrDescendant(focus, window);
    }
    if (heldFocus) user::MoveFocus(nullptr);
  }
  user::CallLocalProcedure(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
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
  if (topLevel) {
    user::RunOnWindowThread(topLevel, [topLevel] {
      user::ActivateWindow(topLevel, WA_ACTIVE);
      return 0;
    });
  } else if (user::FindPublishedWindow(window)) {
    topLevel = window;
  }
  if (!topLevel) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  user::BringToForeground(topLevel);
  return TRUE;
}

HWND WINAPI GetForegroundWindow() { return user::ForegroundWindow(); }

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
