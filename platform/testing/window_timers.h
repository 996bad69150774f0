// Reads the timers of the headless desktop's windows, which no screen shows.
#pragma once

#include <windows.h>

#include <optional>

namespace platform::testing {

// The period in milliseconds of timer `id` of a window of this process; nullopt when the
// window has no such timer.
std::optional<UINT> WindowTimerPeriod(HWND window, UINT_PTR id);

}  // namespace platform::testing
