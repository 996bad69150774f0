// Moving a window by its caption and sizing it by its border, which DefWindowProcW starts
// for WM_NCLBUTTONDOWN. The drag follows the mouse until the left button goes up; the windows
// see WM_ENTERSIZEMOVE, their moves and sizes, and WM_EXITSIZEMOVE, and no mouse messages
// meanwhile. Unlike Windows' modal move loop, the call that starts it returns at once.
#pragma once

#include <windows.h>

namespace platform::user {

// On the window's thread, without the kernel lock. `hit` is HTCAPTION or a sizing border;
// `start` is where the button went down (screen): the mouse may have moved on since, and the
// window follows it from there. A button that is already up again starts nothing.
void StartFrameDrag(HWND window, int hit, POINT start);

}  // namespace platform::user
