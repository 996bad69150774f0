#include "launcher/core/single_instance.h"

#include <windows.h>

#include "launcher/core/launcher_message.h"

namespace {

HWND FindRunningMainWindow() {
  for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); IsWindow(window);
       window = GetWindow(window, GW_HWNDNEXT)) {
    if (GetPropW(window, kLauncherWindowProperty) == window) return window;
  }
  return nullptr;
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
