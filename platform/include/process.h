// _beginthreadex and friends, as in the Windows C runtime.
#pragma once

#include <windows.h>
