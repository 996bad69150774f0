// Painting windows: the update region (InvalidateRect, ValidateRect, GetUpdateRect),
// BeginPaint and EndPaint, UpdateWindow, UpdateLayeredWindow.
//
// Each window keeps the part of its client area that needs painting. WM_PAINT is made when
// the thread looks for messages and a visible window of it that is not layered has such a
// part (after posted and input messages, before WM_TIMER); it comes again until the part is
// validated, which BeginPaint does. A layered window keeps its update region too, and
// GetUpdateRect and BeginPaint read it, but nothing makes WM_PAINT for it: its painter posts
// WM_PAINT or paints when it wants and presents with UpdateLayeredWindow.
#pragma once

#include "win/gdi.h"
#include "win/types.h"

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

// Adds the rectangle (client coordinates; null: the whole client area), clipped to the
// client area, to the window's update region. With `erase`, the next BeginPaint sends
// WM_ERASEBKGND first. The desktop's handle (null) stands for every window.
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Takes the rectangle (null: everything) out of the update region.
BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
// The smallest rectangle that holds the update region, into `rect` when given (all zero when
// there is none); nonzero when the region is not empty. With `erase`, a pending erase is
// carried out (WM_ERASEBKGND).
BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// Sends WM_ERASEBKGND when an erase is pending, fills `paint` (rcPaint: the update region's
// bounding rectangle) and validates the window. The DC it gives draws into the window's
// client area, clipped to the update region that was there.
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);
// Sends WM_PAINT at once when the window is visible and has something to paint.
BOOL WINAPI UpdateWindow(HWND window);

// UpdateLayeredWindow flags.
#define ULW_COLORKEY 0x00000001u
#define ULW_ALPHA 0x00000002u
#define ULW_OPAQUE 0x00000004u

// Presents a layered top-level window: moves and sizes it when `position` or `size` differ
// (without activating it), takes the constant alpha of `blend` with ULW_ALPHA, and copies the
// window's size from `source` at `sourcePoint` (null: (0, 0)) as its presented pixels, their
// alpha kept with AC_SRC_ALPHA, else opaque. The colour key is not supported. FALSE with
// ERROR_INVALID_PARAMETER for a window that is not layered.
BOOL WINAPI UpdateLayeredWindow(HWND window, HDC screen, POINT* position, SIZE* size, HDC source,
                                POINT* sourcePoint, COLORREF colorKey, BLENDFUNCTION* blend,
                                DWORD flags);
