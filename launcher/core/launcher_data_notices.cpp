// The model's voice: notices to the main window on the UI thread, messages to the game
// client's windows from the worker, and the reports the engine asks for.
#include <utility>

#include "base/thread_registry.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"

void LauncherData::NotifyMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  ThreadRegistry::PostTask(kMainThreadId, [this, message, wParam, lParam] {
    // Read when the task runs: a window that has closed meanwhile gets nothing.
    HWND window = MainWindow();
    if (window) SendMessageW(window, message, wParam, lParam);
  });
}

void LauncherData::NotifyGameWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  ThreadRegistry::PostTask(kMiscThreadId, [this, message, wParam, lParam] {
    for (HWND window : GameWindowsToReach()) SendMessageW(window, message, wParam, lParam);
  });
}

std::vector<HWND> LauncherData::GameWindowsToReach() {
  if (GameWindows().empty()) FindGameWindows();
  std::vector<HWND> windows = GameWindows();
  if (windows.empty()) {
    // A game client that has not marked its window yet.
    if (HWND window = FindWindowW(kGameWindowClass, nullptr)) windows.push_back(window);
    return windows;
  }
  std::erase_if(windows, [](HWND window) { return !IsWindow(window); });
  return windows;
}

void LauncherData::FindGameWindows() {
  std::vector<HWND> found;
  for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window && IsWindow(window);
       window = GetWindow(window, GW_HWNDNEXT)) {
    if (GetPropW(window, kGameWindowProperty) == window) found.push_back(window);
  }
  SetGameWindows(std::move(found));
}

void LauncherData::AddSpeedSample(double bytesPerSecond) {
  if (hooks_.addSpeedSample) hooks_.addSpeedSample(bytesPerSecond);
}

