// I/O completion ports: CreateIoCompletionPort, PostQueuedCompletionStatus,
// GetQueuedCompletionStatus. A port is a queue of completion packets that threads wait on;
// timed waits run on the platform clock.
#pragma once

#include "win/types.h"

typedef ULONG_PTR* PULONG_PTR;

typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

// Only new ports are made (`file` INVALID_HANDLE_VALUE, no existing port): the stand-in's
// files do no overlapped I/O, so associating one fails with ERROR_INVALID_PARAMETER. The
// concurrency value is accepted and has no effect.
HANDLE WINAPI CreateIoCompletionPort(HANDLE file, HANDLE existingPort, ULONG_PTR key,
                                     DWORD concurrentThreads);
BOOL WINAPI PostQueuedCompletionStatus(HANDLE port, DWORD bytes, ULONG_PTR key,
                                       LPOVERLAPPED overlapped);
// Takes the oldest packet. On a time-out: FALSE, *overlapped null, WAIT_TIMEOUT.
BOOL WINAPI GetQueuedCompletionStatus(HANDLE port, LPDWORD bytes, PULONG_PTR key,
                                      LPOVERLAPPED* overlapped, DWORD milliseconds);
