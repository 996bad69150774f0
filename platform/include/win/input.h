// Mouse and keyboard: focus, activation and capture (SetFocus, SetActiveWindow, SetCapture),
// the key state (GetKeyState, GetAsyncKeyState), TrackMouseEvent and the codes that mouse and
// key messages carry. Cursors are win/cursors.h.
//
// Focus, the active window and the capture belong to a thread, as on Windows: each is a
// window of the calling thread or null. On the headless desktop the user is played by
// platform/testing/user_input.h; its input reaches windows as Windows' would: hit-tested
// with WM_NCHITTEST, announced with WM_SETCURSOR, queued as input messages for the window's
// thread (after posted messages, before WM_PAINT and WM_TIMER), keys to the focus window.
#pragma once

#include "win/types.h"

// Mouse and key messages' key flags (the wParam of client mouse messages).
#define MK_LBUTTON 0x0001u
#define MK_RBUTTON 0x0002u
#define MK_SHIFT 0x0004u
#define MK_CONTROL 0x0008u
#define MK_MBUTTON 0x0010u

#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(wParam) (static_cast<short>(HIWORD(wParam)))
#define GET_KEYSTATE_WPARAM(wParam) (LOWORD(wParam))

// Hit-test codes (WM_NCHITTEST answers).
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20

// WM_SYSCOMMAND commands.
#define SC_SIZE 0xF000u
#define SC_MOVE 0xF010u
#define SC_MINIMIZE 0xF020u
#define SC_MAXIMIZE 0xF030u
#define SC_CLOSE 0xF060u
#define SC_RESTORE 0xF120u

// WM_ACTIVATE states.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_MOUSEACTIVATE answers.
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_PACKET 0xE7

// TrackMouseEvent.
#define TME_HOVER 0x00000001u
#define TME_LEAVE 0x00000002u
#define TME_NONCLIENT 0x00000010u
#define TME_QUERY 0x40000000u
#define TME_CANCEL 0x80000000u
#define HOVER_DEFAULT 0xFFFFFFFFu

typedef struct tagTRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;

// The keyboard focus: WM_KILLFOCUS to the window that loses it (wParam: the new one), then
// WM_SETFOCUS to the new one (wParam: the old one), after activating the new one's top-level
// window when that is not active. Only for a window of the calling thread that is not
// disabled (nor inside a disabled or minimised window); the result is the previous focus
// window, or null (ERROR_INVALID_WINDOW_HANDLE or ERROR_ACCESS_DENIED) on failure. Null
// takes the focus away: keys then go to the active window as WM_SYSKEYDOWN and WM_SYSKEYUP.
HWND WINAPI SetFocus(HWND window);
HWND WINAPI GetFocus();

// Activates a top-level window of the calling thread (the top-level window of a child):
// WM_NCACTIVATE(FALSE) and WM_ACTIVATE(WA_INACTIVE) to the window that was active (an answer
// of FALSE to that WM_NCACTIVATE keeps it active), then WM_NCACTIVATE(TRUE) and WM_ACTIVATE
// to the new one, whose default handling gives it the focus unless it is minimised. The
// result is the previously active window.
HWND WINAPI SetActiveWindow(HWND window);
HWND WINAPI GetActiveWindow();

// Mouse input goes to the window until it is released, wherever the mouse is, as client
// messages and without hit-testing. The window that had it gets WM_CAPTURECHANGED (lParam:
// the new window). Returns the previous capture window of the thread.
HWND WINAPI SetCapture(HWND window);
// WM_CAPTURECHANGED (lParam 0) to the window that had the capture.
BOOL WINAPI ReleaseCapture();
HWND WINAPI GetCapture();

// The key's state as of the input message the calling thread took last: the high bit is set
// (the result is negative) while the key is down, the low bit toggles with each press.
SHORT WINAPI GetKeyState(int virtualKey);
// The key's state now, whatever the thread has taken: the high bit while it is down.
SHORT WINAPI GetAsyncKeyState(int virtualKey);

// TME_LEAVE: WM_MOUSELEAVE is posted when the mouse leaves the window's client area (at once
// when it is not there now); TME_HOVER: WM_MOUSEHOVER (wParam: key flags, lParam: the client
// point) is posted once the mouse has rested for the hover time (HOVER_DEFAULT: the system's,
// 400 ms) within the hover rectangle (4 x 4 pixels) on the platform clock. Either ends the
// request of its kind; a new request for another window replaces the old one. TME_CANCEL
// withdraws, TME_QUERY fills the structure with the current request.
BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track);
