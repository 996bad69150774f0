// The notification-area icons of this process, as Shell_NotifyIconW left them, for the
// simulated user (platform/testing/tray.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform::shell {

struct NotifyIcon {
  HWND window = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;
  HICON icon = nullptr;
  std::wstring tip;
  UINT version = 0;
};

// A copy of the icons now in the notification area, in the order they were added.
std::vector<NotifyIcon> CurrentNotifyIcons();

}  // namespace platform::shell
