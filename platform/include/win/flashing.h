// Drawing the user's attention to a window: FlashWindowEx.
#pragma once

#include "win/types.h"

typedef struct {
  UINT cbSize;
  HWND hwnd;
  DWORD dwFlags;
  UINT uCount;
  DWORD dwTimeout;
} FLASHWINFO, *PFLASHWINFO;

// FLASHWINFO.dwFlags.
#define FLASHW_STOP 0x00000000u
#define FLASHW_CAPTION 0x00000001u
#define FLASHW_TRAY 0x00000002u
#define FLASHW_ALL (FLASHW_CAPTION | FLASHW_TRAY)
#define FLASHW_TIMER 0x00000004u
#define FLASHW_TIMERNOFG 0x0000000Cu

// Flashes the window's caption and/or taskbar button uCount times (with FLASHW_TIMERNOFG until
// it comes to the foreground). Nobody watches the headless desktop: the stand-in records the
// request in the session's shell log (platform/testing/tray.h reads it). Returns whether the
// window was drawn active before the call; FALSE with ERROR_INVALID_PARAMETER for a null
// pointer or a short cbSize, with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
BOOL WINAPI FlashWindowEx(PFLASHWINFO info);
