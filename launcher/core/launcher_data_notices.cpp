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
  // Over the list as it stood when the walk began, so a window destroyed meanwhile does not
  // end the walk early.
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& found = *reinterpret_cast<std::vector<HWND>*>(data);
        if (GetPropW(window, kGameWindowProperty) == window) found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  SetGameWindows(std::move(found));
}

void LauncherData::AddSpeedSample(double bytesPerSecond) {
  if (hooks_.addSpeedSample) hooks_.addSpeedSample(bytesPerSecond);
}

