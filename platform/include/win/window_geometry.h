// Where windows are: GetWindowRect, GetClientRect, ClientToScreen, ScreenToClient,
// GetAncestor. The headless desktop's windows have no frame: a window's client area is its
// whole rectangle.
#pragma once

#include "win/types.h"

// GetAncestor relations.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// The window's rectangle in screen coordinates.
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
// (0, 0, width, height).
BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
// GA_PARENT: the parent (the desktop for a top-level window); GA_ROOT: the top-level window
// the window belongs to; GA_ROOTOWNER: that window's first owner. Null for no window.
HWND WINAPI GetAncestor(HWND window, UINT flags);
