// What painting a window needs from the desktop: its update region, and the surfaces and DCs
// that windows are presented through.
//
// Every top-level window has a presented surface of its size: 32-bit premultiplied ARGB, top
// row first, what a person would see of it. A window that is not layered is presented through
// its DCs (GetDC's and BeginPaint's draw straight into its client area there, children into
// their part of their top-level window's surface); a layered window only through
// UpdateLayeredWindow, which also gives it its constant alpha.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/testing/pixels.h"
#include "platform/user/window_record.h"

namespace platform::user {

// Adds the rectangle (client coordinates, null: all of the client area) to the window's
// update region and lets its thread know. Under the kernel lock.
void Invalidate(WindowRecord& record, const RECT* rect, bool erase);

// Whether the window's region (SetWindowRgn) holds the point, in window coordinates; any
// point when it has none. Under the kernel lock.
bool WindowRegionHolds(const WindowRecord& record, POINT windowPoint);

// --- Without the kernel lock, on the window's thread. ---

// A DC that draws into the window's client area (GetDC's); null with
// ERROR_INVALID_WINDOW_HANDLE for no window. A layered window's DCs draw nowhere.
HDC GetWindowPaintDC(HWND window);
// BeginPaint's: the same, clipped to the update region it took (client coordinates).
HDC BeginWindowPaint(HWND window, const std::vector<RECT>& clip);
// Ends a DC of the two above; with `present`, a window that is not layered has been presented
// (WM_ERASEBKGND's DC presents nothing by itself). False for a DC that is not this window's.
bool ReleaseWindowPaintDC(HWND window, HDC dc, bool present = true);
// The window's surface and DCs follow its new size and place, and those of its children.
void FollowWindowGeometry(HWND window);
// The window is going: its DCs end, and a top-level window's surface with them.
void ForgetWindowSurface(HWND window);

// A presented surface as a test reads it.
struct SurfaceSnapshot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // premultiplied, top row first
  BYTE alpha = 255;            // the constant alpha of a layered window
  int presents = 0;
};
// Nullopt for a window that is not a top-level window of this process.
std::optional<SurfaceSnapshot> ReadSurface(HWND window);
// How many times the top-level window was presented; -1 when it has no surface. Under the
// kernel lock.
int PresentCount(HWND window);
// What a person sees of the window's presented pixels: nothing outside its region, and the
// rest faded by its constant alpha.
testing::Pixels SeenPixels(HWND window, testing::Pixels presented);

// UpdateLayeredWindow's work on the window's thread: the source's pixels become the surface.
bool PresentLayered(HWND window, const POINT* position, const SIZE* size, HDC source,
                    const POINT* sourcePoint, const BLENDFUNCTION* blend, DWORD flags);

}  // namespace platform::user
