// The multimedia clock and timers: timeGetTime, timeSetEvent, timeKillEvent, all on the
// platform clock.
#pragma once

#include <windows.h>

typedef UINT MMRESULT;

#define TIMERR_NOERROR 0u
#define MMSYSERR_INVALPARAM 11u

// timeSetEvent kinds.
#define TIME_ONESHOT 0x0000u
#define TIME_PERIODIC 0x0001u
#define TIME_CALLBACK_FUNCTION 0x0000u

typedef void(CALLBACK* LPTIMECALLBACK)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                       DWORD_PTR reserved2);

DWORD WINAPI timeGetTime();

// Calls `callback` on the process's multimedia-timer thread `delay` milliseconds from now,
// and again every `delay` milliseconds for TIME_PERIODIC. A periodic timer that falls behind
// (the clock jumped) is called once and continues one period after that call. Returns the
// timer's id (never 0, never reused), or 0 for a delay of 0.
MMRESULT WINAPI timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT kind);
// Cancels the timer. When its callback is running on the timer thread, waits until it has
// returned (unless called from that callback), so no call of it follows this one.
MMRESULT WINAPI timeKillEvent(UINT timerId);
