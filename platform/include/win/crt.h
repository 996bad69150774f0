// C runtime extensions of the Windows C library: _wfullpath and friends.
#pragma once

#include "win/types.h"
