// Clocks: GetTickCount, QueryPerformanceCounter, system time.
#pragma once

#include "win/types.h"
