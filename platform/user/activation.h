// Activation and keyboard focus, shared by SetActiveWindow, SetFocus, ShowWindow,
// SetWindowPos, EnableWindow, DestroyWindow and clicks. All of them run on the thread of the
// windows concerned, without the kernel lock.
#pragma once

#include <windows.h>

namespace platform::user {

// Activates the top-level window (null: none) of the calling thread; `how` is WA_ACTIVE or
// WA_CLICKACTIVE. Returns the previously active window.
HWND ActivateWindow(HWND window, WORD how);

// Moves the keyboard focus of the calling thread to `window` (null: nowhere), activating its
// top-level window first. Returns the previous focus window; null without a change when the
// window cannot take the focus.
HWND MoveFocus(HWND window);

// A window of the calling thread stops being able to hold activation or focus (it is hidden,
// minimised or destroyed): the focus leaves it and its children, and when it was the active
// window, its owner or the next top-level window of the thread becomes active.
void WindowLeaving(HWND window);

}  // namespace platform::user
