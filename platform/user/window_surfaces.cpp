// The DCs that draw into windows. The drawing layer's DCs are not here yet: a window gives
// no DC, so painting runs its course (the update region is taken) without drawing anything.
#include "platform/user/window_painting.h"

namespace platform::user {

bool WindowRegionHolds(const WindowRecord&, POINT) { return true; }

HDC GetWindowPaintDC(HWND) { return nullptr; }

HDC BeginWindowPaint(HWND, const std::vector<RECT>&) { return nullptr; }

void ReleaseWindowPaintDC(HWND, HDC) {}

}  // namespace platform::user
