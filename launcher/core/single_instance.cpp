#include "launcher/core/single_instance.h"

#include <windows.h>

#include "launcher/core/launcher_message.h"

namespace {

// The walk goes over the list of top-level windows as it stood when it began: a window
// destroyed meanwhile (any other program's) does not end it before the first instance's
// window is reached, as a walk from window to window would.
HWND FindRunningMainWindow() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        if (GetPropW(window, kLauncherWindowProperty) != window) return TRUE;
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

bool ClaimSingleInstance() {
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, kLauncherWindowProperty);
  if (GetLastError() != ERROR_ALREADY_EXISTS) return true;  // kept open until the process ends
  CloseHandle(semaphore);
  return false;
}

bool RaiseRunningInstance() {
  HWND window = FindRunningMainWindow();
  if (!window) return false;
  if (!IsWindowVisible(window)) PostMessageW(window, LauncherMessage::ShowMain, 0, 0);
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window);
  SetForegroundWindow(GetLastActivePopup(window));
  return true;
}
