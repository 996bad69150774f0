// Window timers: SetTimer, KillTimer. They run on the platform clock; WM_TIMER is made when
// the owning thread looks for messages and a timer is due, so a timer that fires several
// times while nobody looks yields one WM_TIMER. The next period starts when WM_TIMER is taken.
#pragma once

#include "win/types.h"

typedef void(CALLBACK* TIMERPROC)(HWND window, UINT message, UINT_PTR id, DWORD time);

// Periods are clamped to this range.
#define USER_TIMER_MINIMUM 0x0000000Au
#define USER_TIMER_MAXIMUM 0x7FFFFFFFu

// For a window of the calling thread: sets or resets timer `id` and returns it. Without a
// window the timer belongs to the thread and gets a new id, returned. A procedure, when given,
// is called by DispatchMessageW instead of the window procedure.
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL WINAPI KillTimer(HWND window, UINT_PTR id);
