// Clocks: GetTickCount, QueryPerformanceCounter. They read one platform clock (as does
// timeGetTime in <mmsystem.h>), which tests can switch to a manual clock
// (platform/testing/clock.h).
#pragma once

#include "win/types.h"

DWORD WINAPI GetTickCount();
ULONGLONG WINAPI GetTickCount64();

// The performance counter runs at 10 MHz.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
