// The screens: MonitorFromPoint, MonitorFromRect, MonitorFromWindow, GetMonitorInfoW.
#include <windows.h>

#include <cwchar>
#include <string>

#include "platform/user/desktop.h"
#include "platform/user/monitor_layout.h"
#include "platform/user/window_geometry.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

// Works on one copy of the layout, so the overlap test and the nearest search see the same
// screens. A monitor the rectangle overlaps wins whatever the flags say; they only choose the
// answer for a miss, and a flag that is neither PRIMARY nor NEAREST gives null.
HMONITOR MonitorFor(const RECT& rect, DWORD flags) {
  std::vector<user::MonitorSpec> monitors = user::Monitors();
  if (auto overlapping = user::MonitorOverlapping(monitors, rect)) {
    return user::MonitorHandle(*overlapping);
  }
  switch (flags) {
    case MONITOR_DEFAULTTOPRIMARY:
      return user::MonitorHandle(0);
    case MONITOR_DEFAULTTONEAREST:
      return user::MonitorHandle(user::MonitorNearest(monitors, rect));
    default:
      return nullptr;
  }
}

}  // namespace

// The point becomes a rectangle without width or height, so that it takes the same path as the
// others: (5, 7) becomes {5, 7, 5, 7}.
HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags) {
  return MonitorFor(RECT{point.x, point.y, point.x, point.y}, flags);
}

HMONITOR WINAPI MonitorFromRect(LPCRECT rect, DWORD flags) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return MonitorFor(*rect, flags);
}

HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags) {
  RECT rect;
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecord(window);
    if (!record) {
      lock.unlock();
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      // A bad handle still gets a monitor unless the caller asked for null: an empty rectangle at
      // the origin stands in for the window, and the last error stays set.
      return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFor(RECT{}, flags);
    }
    // The record is read under the lock and only the copied rectangle leaves it.
    rect = user::ScreenRectOf(*record, true);
  }
  return MonitorFor(rect, flags);
}

BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  // cbSize tells which of the two structures the caller passed, and so whether there is room for a
  // device name.
  if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<size_t> index = user::MonitorIndex(monitor);
  if (!index) {
    SetLastError(ERROR_INVALID_MONITOR_HANDLE);
    return FALSE;
  }
  user::MonitorSpec spec = user::Monitors()[*index];
  info->rcMonitor = spec.area;
  info->rcWork = spec.work;
  info->dwFlags = *index == 0 ? MONITORINFOF_PRIMARY : 0;
  if (info->cbSize == sizeof(MONITORINFOEXW)) {
    // Device names count from 1: index 0 is \\.\DISPLAY1.
    std::wstring device = L"\\\\.\\DISPLAY" + std::to_wstring(*index + 1);
    auto* extended = reinterpret_cast<LPMONITORINFOEXW>(info);
    // wcsncpy writes no terminator when it cuts a name short, hence the explicit one after it.
    std::wcsncpy(extended->szDevice, device.c_str(), CCHDEVICENAME - 1);
    extended->szDevice[CCHDEVICENAME - 1] = L'\0';
  }
  return TRUE;
}
