// Where windows are: SetWindowPos, MoveWindow, GetWindowRect, GetClientRect, the mapping of
// points between screen and client coordinates, WindowFromPoint and window regions.
//
// A window's rectangle is kept in its parent's client coordinates (the screen's for a
// top-level window); its client rectangle is what the window answered to WM_NCCALCSIZE, so a
// window that answers with the rectangle unchanged is all client area. DefWindowProcW takes
// the frame and caption off as the window's style asks (win/monitors.h gives their sizes).
#pragma once

#include "win/types.h"

typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
  RECT rgrc[3];
  PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOCOPYBITS 0x0100u
#define SWP_NOOWNERZORDER 0x0200u
#define SWP_NOSENDCHANGING 0x0400u

#define HWND_TOP (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<LONG_PTR>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2)))

// WM_SIZE kinds.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Sends WM_WINDOWPOSCHANGING (whose default handling asks WM_GETMINMAXINFO of a sizable
// window and keeps its size within the track sizes), WM_NCCALCSIZE when the size changes or
// SWP_FRAMECHANGED is given, then WM_WINDOWPOSCHANGED (whose default handling sends WM_MOVE
// and WM_SIZE). Parts of the client area that a resize exposes become invalid (all of it with
// CS_HREDRAW or CS_VREDRAW), unless SWP_NOREDRAW. SWP_SHOWWINDOW and SWP_HIDEWINDOW show and
// hide; a top-level window is activated unless SWP_NOACTIVATE.
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                         UINT flags);
// SetWindowPos without z-order change or activation; SWP_NOREDRAW unless `repaint`.
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

// In screen coordinates.
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
// In client coordinates: left and top are 0.
BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
// Maps `count` points from one window's client coordinates to another's (null: the screen).
// The low word of the result is the horizontal offset added, the high word the vertical one.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);

// The deepest visible, enabled window of this process that holds the screen point (within
// its region, when it has one), from the top of the desktop's order down; null when the point
// is on no window of this process.
HWND WINAPI WindowFromPoint(POINT point);

// The window takes ownership of `region` (window coordinates; null removes the region) and
// deletes the region it had. Outside its region a window is neither hit nor seen. Nonzero on
// success.
int WINAPI SetWindowRgn(HWND window, HRGN region, BOOL redraw);
