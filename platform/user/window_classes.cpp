// Window classes: RegisterClassExW, RegisterClassW, GetClassInfoExW, UnregisterClassW,
// GetClassNameW, GetClassLongPtrW, SetClassLongPtrW.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <optional>

#include "platform/user/desktop.h"
#include "platform/user/top_level_windows.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass) {
  if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW) || !windowClass->lpszClassName ||
      IS_INTRESOURCE(windowClass->lpszClassName) || !*windowClass->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto registered = std::make_shared<user::WindowClass>();
  registered->name = windowClass->lpszClassName;
  registered->info = *windowClass;
  registered->info.lpszClassName = nullptr;
  registered->info.lpszMenuName = nullptr;

  KernelLock lock = LockKernel();
  registered->atom = user::ClassAtom(registered->name);
  if (registered->atom == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  if (!user::AddWindowClass(registered)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  return registered->atom;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass) {
  if (!windowClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW extended = {sizeof(WNDCLASSEXW),       windowClass->style,
                          windowClass->lpfnWndProc,  windowClass->cbClsExtra,
                          windowClass->cbWndExtra,   windowClass->hInstance,
                          windowClass->hIcon,        windowClass->hCursor,
                          windowClass->hbrBackground, windowClass->lpszMenuName,
                          windowClass->lpszClassName, nullptr};
  return RegisterClassExW(&extended);
}

BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW windowClass) {
  if (!className || !windowClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KernelLock lock = LockKernel();
  auto found = user::FindWindowClass(className, instance);
  if (!found) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  UINT size = windowClass->cbSize;
  *windowClass = found->info;
  windowClass->cbSize = size;
  windowClass->lpszClassName = className;
  return found->atom;
}

namespace {

// The class value at `index` of the window's class, replaced by `value` when one is given; the
// value it had. 0 with the last error for a window or index that is not there.
ULONG_PTR ClassValue(HWND window, int index, std::optional<LONG_PTR> value) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecordOrFail(window);
  if (!record) return 0;
  WNDCLASSEXW& info = record->windowClass->info;
  ULONG_PTR previous = 0;
  switch (index) {
    case GCLP_HCURSOR:
      previous = reinterpret_cast<ULONG_PTR>(info.hCursor);
      if (value) info.hCursor = reinterpret_cast<HCURSOR>(*value);
      return previous;
    case GCL_STYLE:
      previous = info.style;
      if (value) info.style = static_cast<UINT>(*value);
      return previous;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

}  // namespace

ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index) {
  return ClassValue(window, index, std::nullopt);
}

ULONG_PTR WINAPI SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
  return ClassValue(window, index, value);
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  if (!className) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KernelLock lock = LockKernel();
  auto registered = user::FindWindowClass(className, instance);
  if (!registered || registered->info.hInstance != instance) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (registered->liveWindows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  user::RemoveWindowClass(registered);
  return TRUE;
}

int WINAPI GetClassNameW(HWND window, LPWSTR className, int maxCount) {
  std::wstring name;
  {
    KernelLock lock = LockKernel();
    if (auto record = user::FindWindowRecord(window)) name = record->windowClass->name;
  }
  if (name.empty()) {
    auto published = user::FindPublishedWindow(window);
    if (!published) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    name = published->className;
  }
  if (!className || maxCount <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  size_t copied = std::min(name.size(), static_cast<size_t>(maxCount - 1));
  std::wmemcpy(className, name.data(), copied);
  className[copied] = L'\0';
  return static_cast<int>(copied);
}
