// The stand-in's one clock. GetTickCount, timeGetTime, QueryPerformanceCounter and every timed
// wait read it. It is either the host's monotonic clock (the default) or a manual clock that
// only moves when a test moves it (platform/testing/clock.h); switching between the two never
// makes the reading jump back unless a test sets an earlier manual reading itself.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// Nanoseconds since an arbitrary start (the host's boot for the real clock).
uint64_t ClockNanos();

bool ClockIsManual();

// The host steady-clock time at which the real clock reads `clockNanos`.
std::chrono::steady_clock::time_point HostTimeWhenClockReads(uint64_t clockNanos);

// Switches to the manual clock (when not yet manual) and sets its reading. Wakes every timed
// wait so that it measures against the new reading.
void SetManualClock(uint64_t nanos);

// Moves the manual clock forward; no effect on the real clock.
void AdvanceManualClock(uint64_t nanos);

// Switches back to the host clock, continuing from the current reading.
void UseRealClock();

}  // namespace platform
