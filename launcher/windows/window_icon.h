// The launcher's window icon: the emblem the executable carries as icon resource 107, shown in
// the title bar, the task bar and the window switcher.
#pragma once

#include <windows.h>

namespace launcher {

inline constexpr WORD kWindowIconId = 107;

// Gives the window the emblem as its big icon (the system's large icon size) and its small
// icon (the small icon size). Both are loaded shared: the system keeps them for the process,
// so nothing is freed when the window goes. Without the resource the window keeps its class's.
void SetWindowIcons(HWND window);

// The emblem at the system's small icon size, loaded shared (never freed); null without the
// resource. The notification area shows it.
HICON SmallEmblem();

}  // namespace launcher
