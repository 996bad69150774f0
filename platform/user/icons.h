// The icons the stand-in has loaded, and which icon a window shows: what a presenter draws in
// its title bar or task bar, and what tests read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace platform::user {

// An icon's pixels: premultiplied ARGB, row by row from the top.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

// The pixels of a loaded icon; false for a handle that names none.
bool IconImage(HICON icon, IconPixels& pixels);

// The icon a window shows at that size (ICON_BIG or ICON_SMALL): the one set with WM_SETICON,
// else its class's (hIcon, or hIconSm for the small one, falling back to the other); null when
// it has none.
HICON WindowIcon(HWND window, WPARAM which);

}  // namespace platform::user
