// The clock readers: GetTickCount, GetTickCount64, timeGetTime, QueryPerformanceCounter.
#include <mmsystem.h>
#include <windows.h>

#include "platform/kernel/clock.h"

namespace {

constexpr uint64_t kNanosPerMilli = 1'000'000;
constexpr uint64_t kNanosPerCounterTick = 100;  // a 10 MHz counter
constexpr LONGLONG kCounterFrequency = 10'000'000;

}  // namespace

ULONGLONG WINAPI GetTickCount64() { return platform::ClockNanos() / kNanosPerMilli; }

// Wraps after 2^32 ms (49.7 days), as on Windows.
DWORD WINAPI GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

DWORD WINAPI timeGetTime() { return static_cast<DWORD>(GetTickCount64()); }

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  count->QuadPart = static_cast<LONGLONG>(platform::ClockNanos() / kNanosPerCounterTick);
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = kCounterFrequency;
  return TRUE;
}
