// What DefWindowProcW does for the messages of frames, positions and input. Each runs on the
// window's thread, without the kernel lock.
#pragma once

#include <windows.h>

namespace platform::user {

// WM_NCCALCSIZE: the client area is the window less its frame and caption.
LRESULT DefaultNcCalcSize(HWND window, WPARAM calcValidRects, LPARAM rects);
// WM_NCHITTEST from the frame the style gives.
LRESULT DefaultNcHitTest(HWND window, LPARAM screenPoint);
// WM_WINDOWPOSCHANGING: a sizable window stays within its track sizes.
void DefaultWindowPosChanging(HWND window, WINDOWPOS& pos);
// WM_WINDOWPOSCHANGED: WM_MOVE and WM_SIZE for what changed of the client area.
void DefaultWindowPosChanged(HWND window, const WINDOWPOS& pos);

// WM_SETCURSOR: a child asks its parent first; then the class cursor over the client area,
// sizing arrows over the borders, the arrow elsewhere. A click on a disabled window brings
// its enabled pop-up forward.
LRESULT DefaultSetCursor(HWND window, WPARAM cursorWindow, LPARAM hitAndMessage);
// WM_MOUSEACTIVATE: a child asks its parent; otherwise MA_ACTIVATE.
LRESULT DefaultMouseActivate(HWND window, WPARAM topLevel, LPARAM hitAndMessage);
// WM_SYSCOMMAND: minimise, maximise, restore, close, and moving or sizing by the frame.
LRESULT DefaultSysCommand(HWND window, WPARAM command, LPARAM screenPoint);
// WM_NCLBUTTONDOWN and WM_NCLBUTTONDBLCLK over the caption and the borders.
LRESULT DefaultNcButton(HWND window, UINT message, WPARAM hit, LPARAM screenPoint);
// WM_SYSKEYDOWN: Alt+F4 closes the top-level window.
LRESULT DefaultSysKeyDown(HWND window, WPARAM key, LPARAM flags);
// WM_ERASEBKGND: nonzero when the class has a background brush to erase with.
LRESULT DefaultEraseBackground(HWND window, HDC dc);
// Messages a child passes on to its parent when it does not handle them itself.
LRESULT PassToParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Pointer messages the window left: WM_TOUCH for a window registered for touch, else mouse
// messages for the primary pointer. WM_TOUCH left to the default closes its handle.
LRESULT DefaultPointer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefaultTouch(HWND window, WPARAM count, LPARAM input);

}  // namespace platform::user
