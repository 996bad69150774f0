// Threads and thread-local storage: GetCurrentThreadId, Sleep, TlsAlloc, priorities.
// Threads are started with _beginthreadex (<process.h>).
#pragma once

#include "win/types.h"

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15

#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu

DWORD WINAPI GetCurrentThreadId();
// The pseudo handle of the calling thread: valid in every call that takes a thread handle, and
// never closed.
HANDLE WINAPI GetCurrentThread();

// Sleep(0) gives up the rest of the time slice; any other duration runs on the platform clock.
void WINAPI Sleep(DWORD milliseconds);

// Priorities are accepted and have no effect: every thread runs at the host's default. The
// thread is a thread handle or GetCurrentThread().
BOOL WINAPI SetThreadPriority(HANDLE thread, int priority);

DWORD WINAPI TlsAlloc();
LPVOID WINAPI TlsGetValue(DWORD index);
BOOL WINAPI TlsSetValue(DWORD index, LPVOID value);
BOOL WINAPI TlsFree(DWORD index);
