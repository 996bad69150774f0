// Where a window is, from its record. Under the kernel lock.
#pragma once

#include <windows.h>

#include "platform/user/window_record.h"

namespace platform::user {

// The screen point of the window's client origin.
POINT ClientOrigin(const WindowRecord& record);
// The window's rectangle on the screen; with `restoredWhenMinimised`, a minimised window's
// is the one it is restored to.
RECT ScreenRectOf(const WindowRecord& record, bool restoredWhenMinimised = false);
// The client rectangle in client coordinates: (0, 0, width, height).
RECT ClientRectOf(const WindowRecord& record);
// `screen` in the window's client coordinates; unchanged for a window that does not exist.
POINT ScreenToClientPoint(HWND window, POINT screen);
// A point packed as mouse messages carry it.
LPARAM PointToParam(POINT point);
POINT ParamToPoint(LPARAM param);

// Whether the window and every window above it are shown.
bool IsShown(const WindowRecord& record);
// Whether WM_PAINT is due for the window: shown, not layered, something to paint.
bool WantsPaintMessage(const WindowRecord& record);

// How far DefWindowProcW's client area lies inside the window for a style: the sizing or
// dialog frame, the border and the caption.
RECT FrameInsets(DWORD style);

}  // namespace platform::user
