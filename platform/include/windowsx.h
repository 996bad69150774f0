// The message crackers the launcher uses.
#pragma once

#include <windows.h>

// The signed coordinates that mouse messages pack into lParam.
#define GET_X_LPARAM(lParam) (static_cast<int>(static_cast<short>(LOWORD(lParam))))
#define GET_Y_LPARAM(lParam) (static_cast<int>(static_cast<short>(HIWORD(lParam))))
