// Window classes: RegisterClassExW, UnregisterClassW, GetClassNameW.
#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "platform/user/desktop.h"
#include "platform/user/top_level_windows.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass) {
  // The order of the tests matters: a class name given as an atom is a small number and not an
  // address, so IS_INTRESOURCE must rule it out before the first character is read. Empty names
  // are refused too, which GetClassNameW relies on.
  if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW) || !windowClass->lpszClassName ||
      IS_INTRESOURCE(windowClass->lpszClassName) || !*windowClass->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto registered = std::make_shared<user::WindowClass>();
  registered->name = windowClass->lpszClassName;
  registered->style = windowClass->style;
  registered->procedure = windowClass->lpfnWndProc;
  registered->instance = windowClass->hInstance;
  registered->cursor = windowClass->hCursor;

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

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  if (!className) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KernelLock lock = LockKernel();
  auto registered = user::FindWindowClass(className, instance);
  // The lookup may answer with a class registered by another instance; only the registering
  // instance may remove it.
  if (!registered || registered->instance != instance) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Refused while windows of the class exist, so the class stays registered as long as one of them
  // lives.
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
  // An empty name means that no record was found in this process, since a class cannot be
  // registered without a name. The published windows are asked only now, after the kernel lock is
  // released.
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
  // maxCount includes the terminator, so a longer name is cut without an error: "Button" with
  // maxCount 4 gives "But" and returns 3. With maxCount 1 the result is an empty string and 0.
  size_t copied = std::min(name.size(), static_cast<size_t>(maxCount - 1));
  std::wmemcpy(className, name.data(), copied);
  className[copied] = L'\0';
  return static_cast<int>(copied);
}
