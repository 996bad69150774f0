// The multimedia clock: timeGetTime, in milliseconds on the platform clock.
#pragma once

#include <windows.h>

DWORD WINAPI timeGetTime();
