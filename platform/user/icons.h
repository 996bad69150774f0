// The icons the stand-in has loaded, and which icon a window shows: what a presenter draws in
// its title bar or task bar, and what tests read.
#pragma once

#include <windows.h>

#include "platform/testing/pixels.h"

namespace platform::user {

// An icon's pixels (premultiplied ARGB, the top row first), in the form presented surfaces
// are read in.
using IconPixels = testing::Pixels;

// The pixels of a loaded icon; false for a handle that names none.
bool IconImage(HICON icon, IconPixels& pixels);

// The icon a window shows at that size (ICON_BIG or ICON_SMALL): the one set with WM_SETICON,
// else its class's (hIcon, or hIconSm for the small one, falling back to the other); null when
// it has none.
HICON WindowIcon(HWND window, WPARAM which);
// The same, for a caller that holds the kernel lock.
HICON WindowIconHeld(HWND window, WPARAM which);

}  // namespace platform::user
