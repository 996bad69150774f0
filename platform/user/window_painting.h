// What painting a window needs from the desktop: its update region and the DCs that draw
// into its surface.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/user/window_record.h"

namespace platform::user {

// Adds the rectangle (client coordinates, null: all of the client area) to the window's
// update region and lets its thread know. Under the kernel lock.
void Invalidate(WindowRecord& record, const RECT* rect, bool erase);

// Whether the window's region (SetWindowRgn) holds the point, in window coordinates; any
// point when it has none. Under the kernel lock.
bool WindowRegionHolds(const WindowRecord& record, POINT windowPoint);

// A DC that draws into the window's client area (GetDC's), and BeginPaint's, clipped to the
// region given. Without the kernel lock.
HDC GetWindowPaintDC(HWND window);
HDC BeginWindowPaint(HWND window, const std::vector<RECT>& clip);
void ReleaseWindowPaintDC(HWND window, HDC dc);

}  // namespace platform::user
