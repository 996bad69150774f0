// Test API: the notification area, window flashes and sounds. Reads what a person would have
// seen and heard from the session's shell log, and plays the user's clicks on this process's
// tray icons.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/shell/notify_icons.h"

namespace platform::testing {

// An icon in the notification area: its window and id, callback message, icon, tooltip and
// version.
using TrayIcon = shell::NotifyIcon;

// One Shell_NotifyIconW call that took effect, with the icon as it stood afterwards.
struct TrayIconEvent {
  std::wstring command;  // "add", "modify", "delete" or "version"
  TrayIcon icon;
  // The balloon the call showed; empty texts and 0 when none.
  std::wstring balloonTitle;
  std::wstring balloonText;
  DWORD infoFlags = 0;
};

// The Shell_NotifyIconW calls of every process of the session, oldest first.
std::vector<TrayIconEvent> TrayIconEvents();

// This process's icons, in the order they were added.
std::vector<TrayIcon> TrayIcons();

enum class TrayClick { kClick, kDoubleClick, kRightClick };

// The user clicks the icon: its callback messages are posted to its window as the shell posts
// them (with version 4: the mouse message in the low word of lParam, the icon id in the high
// word, the cursor in wParam; before it: lParam the mouse message, wParam the id). A click
// brings button down and up (and NIN_SELECT with version 4), a double click down, up, double
// click and up, a right click down and up (and WM_CONTEXTMENU with version 4). False when the
// process has no such icon.
bool ClickTrayIcon(HWND window, UINT id, TrayClick click);

// One FlashWindowEx request.
struct WindowFlash {
  HWND window = nullptr;
  DWORD flags = 0;
  UINT count = 0;
  DWORD timeout = 0;

  bool operator==(const WindowFlash&) const = default;
};
std::vector<WindowFlash> WindowFlashes();

// One PlaySoundW request that played.
struct SoundPlayed {
  std::wstring sound;
  DWORD flags = 0;

  bool operator==(const SoundPlayed&) const = default;
};
std::vector<SoundPlayed> SoundsPlayed();

// While held, a synchronous PlaySoundW of this process lasts (blocks its caller) until the hold
// ends; a sound played with SND_ASYNC never blocks. The hold ends with the object.
class ScopedSoundHold {
 public:
  ScopedSoundHold();
  ~ScopedSoundHold();
  ScopedSoundHold(const ScopedSoundHold&) = delete;
  ScopedSoundHold& operator=(const ScopedSoundHold&) = delete;
  // The synchronous sounds whose callers are blocked now.
  size_t Playing() const;
};

}  // namespace platform::testing
