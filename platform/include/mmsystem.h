// The multimedia clock and timers: timeGetTime, timeSetEvent.
#pragma once

#include <windows.h>
