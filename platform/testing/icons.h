// Test API: the icons a window shows, as a presenter reads them for its title bar and task bar.
#pragma once

#include <windows.h>

#include "platform/testing/pixels.h"

namespace platform::testing {

// The icon the window shows at that size (ICON_BIG or ICON_SMALL): WM_SETICON's, else its
// class's; null when it has none.
HICON ShownIcon(HWND window, WPARAM which);
// A loaded icon's pixels; empty for a handle that names no icon.
Pixels IconPixels(HICON icon);

}  // namespace platform::testing
