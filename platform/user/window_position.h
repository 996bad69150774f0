// Moving, sizing, showing and hiding a window, shared by SetWindowPos, MoveWindow,
// ShowWindow, DestroyWindow and the frame drag of the simulated user.
#pragma once

#include <windows.h>

namespace platform::user {

// Flags Windows sets in WM_WINDOWPOSCHANGED for DefWindowProcW: the client area kept its
// size, or its place. They never come from a caller.
inline constexpr UINT kNoClientSize = 0x0800;
inline constexpr UINT kNoClientMove = 0x1000;

// SetWindowPos on the calling thread, which is the window's. Without the kernel lock.
bool PositionWindow(WINDOWPOS pos);

// WM_GETMINMAXINFO with the desktop's defaults filled in (the maximised rectangle is the
// primary monitor's work area widened by the window's frame).
MINMAXINFO QueryMinMaxInfo(HWND window, DWORD style);
// Whether Windows asks the window for its track sizes: sizable or overlapped windows.
bool SendsMinMaxInfo(DWORD style);

}  // namespace platform::user
