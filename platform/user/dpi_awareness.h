// The DPI functions user32 exports without a public declaration, which the launcher looks up
// by name, and the process's awareness they set.
#pragma once

#include <windows.h>

namespace platform::user {

// 0: unaware, 1: aware of the system DPI, 2: aware of each monitor's.
int ProcessDpiAwareness();
// Back to unaware, for tests.
void ResetDpiAwareness();

// S_OK when it sets the awareness (0 to 2); E_ACCESSDENIED once an awareness was set,
// E_INVALIDARG for another value.
HRESULT WINAPI SetProcessDpiAwarenessInternal(int awareness);
// The monitor's DPI as the process sees it (`kind`: effective, angular or raw, which the
// headless desktop does not tell apart): its own when the process is per-monitor aware, the
// primary monitor's when it is system aware, 96 when it is unaware. False for a handle that is
// no monitor.
BOOL WINAPI GetDpiForMonitorInternal(HMONITOR monitor, UINT kind, UINT* dpiX, UINT* dpiY);

}  // namespace platform::user
