// _beginthreadex, as in the Windows C runtime.
#pragma once

#include <windows.h>

// Starts a thread running start(argument). Returns the thread's handle (close it with
// CloseHandle; wait on it for the thread's end), or 0 with errno set. `stackSize` is ignored;
// `initFlag` must be 0 (suspended starts are not supported).
uintptr_t __cdecl _beginthreadex(void* security, unsigned stackSize,
                                 unsigned(__stdcall* start)(void*), void* argument,
                                 unsigned initFlag, unsigned* threadId);
