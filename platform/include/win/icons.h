// Icons: LoadImageW for a program's icon resource, DestroyIcon, and a window's own icons
// (WM_SETICON, WM_GETICON; a class's icons are in win/window.h).
#pragma once

#include "win/types.h"

#define IMAGE_BITMAP 0u
#define IMAGE_ICON 1u
#define IMAGE_CURSOR 2u

#define LR_DEFAULTCOLOR 0x00000000u
#define LR_DEFAULTSIZE 0x00000040u
#define LR_SHARED 0x00008000u

#define WM_GETICON 0x007Fu
#define WM_SETICON 0x0080u

#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2

// The executable's icon resource `name` (an integer id) at cx by cy pixels (0 with
// LR_DEFAULTSIZE: the system's large icon size; 0 without it: the image's own size). The
// resource is an icon file; the image of the requested size is taken, or the closest larger
// one scaled down (a smaller one scaled up when none is larger). With LR_SHARED the same
// resource at the same size gives the same handle every time, and DestroyIcon leaves it alone.
// Only IMAGE_ICON is loaded; anything else fails with ERROR_INVALID_PARAMETER, an unknown
// resource with ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_RESOURCE_TYPE_NOT_FOUND, an icon file
// that cannot be read with ERROR_INVALID_DATA.
HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// Frees an icon that was not loaded shared.
BOOL WINAPI DestroyIcon(HICON icon);
