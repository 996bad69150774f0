// The update region of a window: InvalidateRect, ValidateRect, GetUpdateRect. The stand-in
// keeps it as one rectangle, the bounding box of what was invalidated, in client coordinates.
#pragma once

#include "win/types.h"

// Adds the rectangle (the whole client area for null), clipped to the client area.
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Removes the update region; with a rectangle only when it covers the region.
BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
// Nonzero when the update region is not empty; the rectangle, when given, receives it.
BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
