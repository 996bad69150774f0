// The computer's name: GetComputerNameA.
#pragma once

#include "win/types.h"

// The longest name GetComputerNameA returns, without its terminating NUL.
#define MAX_COMPUTERNAME_LENGTH 15

// Copies the computer's name (the host name's first label in upper case, at most
// MAX_COMPUTERNAME_LENGTH characters, as Windows derives its NetBIOS name) and a NUL into
// `lpBuffer` of `*nSize` bytes; `*nSize` becomes the name's length. When the buffer is too
// small: FALSE, ERROR_BUFFER_OVERFLOW, and `*nSize` the size needed including the NUL.
BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);
