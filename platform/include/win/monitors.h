// The screens: MonitorFromPoint, MonitorFromRect, MonitorFromWindow, GetMonitorInfoW,
// GetSystemMetrics, SystemParametersInfoW.
//
// The headless desktop has the monitors a test gives it (platform/testing/monitors.h); by
// default one of 1920 x 1080 at 96 DPI whose work area leaves a 40-pixel task bar at the
// bottom. Shown on a display, the one monitor is the display's screen (its size, and the work
// area its window manager leaves). The primary monitor's top-left corner is the screen's origin. Sizes of frames,
// icons and the double-click rectangle follow the primary monitor's DPI, as for a process
// that is DPI-aware.
#pragma once

#include "win/types.h"

#define MONITOR_DEFAULTTONULL 0x00000000u
#define MONITOR_DEFAULTTOPRIMARY 0x00000001u
#define MONITOR_DEFAULTTONEAREST 0x00000002u

#define MONITORINFOF_PRIMARY 0x00000001u

#define CCHDEVICENAME 32

typedef struct tagMONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

typedef struct tagMONITORINFOEXW {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
  WCHAR szDevice[CCHDEVICENAME];
} MONITORINFOEXW, *LPMONITORINFOEXW;

// GetSystemMetrics indices.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_CXPADDEDBORDER 92

// SystemParametersInfoW actions.
#define SPI_GETWORKAREA 0x0030u
#define SPI_GETMOUSEHOVERWIDTH 0x0062u
#define SPI_GETMOUSEHOVERHEIGHT 0x0064u
#define SPI_GETMOUSEHOVERTIME 0x0066u

// The monitor that holds the point (a rectangle's right and bottom edges are outside it);
// for a point on no monitor, by `flags`: null, the primary one or the nearest one.
HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags);
// The monitor the rectangle overlaps most; when it overlaps none, by `flags` as above.
HMONITOR WINAPI MonitorFromRect(LPCRECT rect, DWORD flags);
// As MonitorFromRect for the window's rectangle; a minimised window counts by the rectangle
// it is restored to.
HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags);
// `info->cbSize` says whether it is a MONITORINFO or a MONITORINFOEXW (which gets the
// device name "\\.\DISPLAY1", ...). False with ERROR_INVALID_PARAMETER otherwise.
BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);

// Makes the process aware of the system DPI (unless it chose an awareness already): the
// desktop then reports the primary monitor's DPI. TRUE.
BOOL WINAPI SetProcessDPIAware();

// 0 for an index the desktop does not know, as for one Windows does not.
int WINAPI GetSystemMetrics(int index);
// SPI_GETWORKAREA: the primary monitor's work area into the RECT at `param`; the hover time
// (400 ms), width and height (4 pixels) into the UINT at `param`. Other actions fail with
// ERROR_INVALID_PARAMETER.
BOOL WINAPI SystemParametersInfoW(UINT action, UINT uiParam, PVOID param, UINT winIni);
