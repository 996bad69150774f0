// Closing and waiting on kernel handles: CloseHandle, WaitForSingleObject, WaitForMultipleObjects.
#pragma once

#include "win/types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

BOOL WINAPI CloseHandle(HANDLE handle);

// Timed waits run on the platform clock (GetTickCount's clock), not on wall time.
DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                    DWORD milliseconds);
