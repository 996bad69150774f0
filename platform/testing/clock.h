// Test control of the platform clock. While a ManualClock lives, GetTickCount, timeGetTime,
// QueryPerformanceCounter and every timed wait (WaitForSingleObject with a timeout, Sleep) see
// a clock that stands still until the test advances it: a timed wait ends when the clock passes
// its deadline or its object is signalled, never because wall time went by.
#pragma once

#include <chrono>

namespace platform::testing {

class ManualClock {
 public:
  // Starts from the current reading, rounded down to a whole millisecond.
  ManualClock();
  // Starts at `reading` (e.g. just before GetTickCount wraps).
  explicit ManualClock(std::chrono::nanoseconds reading);
  // Back to the real clock, continuing from the manual reading.
  ~ManualClock();

  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  void Advance(std::chrono::nanoseconds by);
  std::chrono::nanoseconds Now() const;
};

}  // namespace platform::testing
