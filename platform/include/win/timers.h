// Window timers: SetTimer, KillTimer.
#pragma once

#include "win/types.h"
