// The top-level windows of every process of the session, as the desktop shows them: their
// order from the top down, the foreground window, and what another process may read of each
// (class, title, style, properties, owning process and thread).
//
// A process publishes its own top-level windows here whenever one of these changes, and
// withdraws them when they are destroyed. The record lives in the session folder ("desktop/
// table", guarded by a file lock), so every process of the session reads the same desktop;
// the windows of a process that has died are left out. Calls take no kernel lock and must
// be made without it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/window_record.h"

namespace platform::user {

struct PublishedWindow {
  HWND handle = nullptr;
  std::string processKey;  // desktop_session.h
  DWORD processId = 0;
  DWORD threadId = 0;
  std::wstring className;
  std::wstring title;
  DWORD style = 0;
  HWND owner = nullptr;
  RECT rect = {};  // on the screen
  std::map<std::wstring, HANDLE> properties;  // by case-folded name
  uint64_t revision = 0;  // a publication older than the one on record is ignored
};

// A new window handle, unique in the session and never given out again.
HWND NewWindowHandle();

// What to publish of a record; under the kernel lock.
PublishedWindow DescribeWindow(const WindowRecord& record);
// Adds the window at the top of the order, or updates what is known of it.
void PublishWindow(const PublishedWindow& window);
void WithdrawWindow(HWND window);
// Moves the window to the top of the order and makes it the foreground window.
void BringToForeground(HWND window);
HWND ForegroundWindow();

// The windows of live processes, from the top down.
std::vector<PublishedWindow> ListTopLevelWindows();
std::optional<PublishedWindow> FindPublishedWindow(HWND window);

}  // namespace platform::user
