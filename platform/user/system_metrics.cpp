// Sizes of the desktop and its parts: GetSystemMetrics, SystemParametersInfoW. Frames,
// captions and icons have Windows 10's sizes at 96 DPI, scaled to the primary monitor's DPI.
#include <windows.h>

#include <algorithm>

#include "platform/user/monitor_layout.h"
#include "platform/user/rects.h"

namespace user = platform::user;

namespace {

constexpr UINT kHoverTimeMillis = 400;
constexpr UINT kHoverRectangle = 4;

// Starts from an empty rectangle, which Bounds ignores, so the origin is not drawn in: a lone
// monitor from 1920 to 3840 gives left 1920, not 0.
RECT VirtualScreen() {
  RECT bounds = {};
  for (const user::MonitorSpec& monitor : user::Monitors()) bounds = user::Bounds(bounds, monitor.area);
  return bounds;
}

// Thickness of one resizable edge, frame plus padding: 4 + 4 = 8 at 96 DPI. The two parts are
// scaled separately.
int SizingFrame() {
  return GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
}

}  // namespace

int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      // The first entry of Monitors() serves as the primary monitor, so the list must not be
      // empty.
      return user::Width(user::Monitors().front().area);
    case SM_CYSCREEN:
      return user::Height(user::Monitors().front().area);
    case SM_CYCAPTION:
      return user::ScaledForSystem(23);
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
      return user::ScaledForSystem(3);
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME:
    case SM_CXPADDEDBORDER:
      return user::ScaledForSystem(4);
    case SM_CXICON:
    case SM_CYICON:
      return user::ScaledForSystem(32);
    case SM_CXSMICON:
    case SM_CYSMICON:
      return user::ScaledForSystem(16);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXMINTRACK:
      return user::ScaledForSystem(136);
    case SM_CYMINTRACK:
      return user::ScaledForSystem(39);
    case SM_CXMAXTRACK:
      // The largest window covers all monitors with its frame outside them on both sides: at 96
      // DPI, 1920 wide gives 1920 + 2 * 8 = 1936.
      return user::Width(VirtualScreen()) + 2 * SizingFrame();
    case SM_CYMAXTRACK:
      return user::Height(VirtualScreen()) + 2 * SizingFrame();
    case SM_CXMAXIMIZED:
      // Unlike the track size, this uses only the first monitor, and its work area rather than its
      // full area.
      return user::Width(user::Monitors().front().work) + 2 * SizingFrame();
    case SM_CYMAXIMIZED:
      return user::Height(user::Monitors().front().work) + 2 * SizingFrame();
    case SM_XVIRTUALSCREEN:
      // Negative when a monitor lies left of the origin.
      return VirtualScreen().left;
    case SM_YVIRTUALSCREEN:
      return VirtualScreen().top;
    case SM_CXVIRTUALSCREEN:
      return user::Width(VirtualScreen());
    case SM_CYVIRTUALSCREEN:
      return user::Height(VirtualScreen());
    case SM_CMONITORS:
      return static_cast<int>(user::Monitors().size());
    default:
      return 0;
  }
}

// The action decides what `param` must point to: a RECT for the work area, a UINT for the hover
// values.
BOOL WINAPI SystemParametersInfoW(UINT action, UINT, PVOID param, UINT) {
  if (!param) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (action) {
    case SPI_GETWORKAREA:
      *static_cast<RECT*>(param) = user::Monitors().front().work;
      return TRUE;
    case SPI_GETMOUSEHOVERTIME:
      *static_cast<UINT*>(param) = kHoverTimeMillis;
      return TRUE;
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
      *static_cast<UINT*>(param) = kHoverRectangle;
      return TRUE;
    // Other actions, those that set values included, fail and leave `param` untouched.
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}
