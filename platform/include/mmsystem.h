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

// PlaySoundW flags.
#define SND_SYNC 0x00000000u
#define SND_ASYNC 0x00000001u
#define SND_NODEFAULT 0x00000002u
#define SND_NOSTOP 0x00000010u
#define SND_FILENAME 0x00020000u
#define SND_SYSTEM 0x00200000u

// Plays a sound file (SND_FILENAME). Without SND_ASYNC the call returns when the sound has
// played to its end; with it at once. The stand-in has no speaker: it records the request in
// the session's shell log, and a synchronous sound lasts until the simulated listener lets it
// end (platform/testing/tray.h), at once unless a test holds sounds. A null sound stops
// nothing and succeeds; a file that does not exist fails (FALSE) unless SND_NODEFAULT is
// absent, when the system's default sound plays instead.
BOOL WINAPI PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);
