// The main window as the model knows it: its registration and the notices sent to it.
#include <windows.h>

#include "base/thread_registry.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"

void LauncherData::SetMainWindow(HWND window) {
  HWND previous;
  {
    zbase::AutoLock hold(lock_);
    previous = mainWindow_;
    mainWindow_ = window;
  }
  if (window) {
    SetPropW(window, kLauncherInstanceName, window);
  } else if (previous) {
    RemovePropW(previous, kLauncherInstanceName);
  }
}

void LauncherData::NotifyMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  // The model lives until the process ends, so the task holds it directly.
  ThreadRegistry::PostTask(kMainThreadId, [this, message, wParam, lParam] {
    if (HWND window = MainWindow()) SendMessageW(window, message, wParam, lParam);
  });
}
