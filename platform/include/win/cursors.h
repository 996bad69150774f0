// Cursors: the system's cursors (LoadCursorW), the thread's current cursor (SetCursor,
// GetCursor) and a class's cursor (GetClassLongPtrW, SetClassLongPtrW with GCLP_HCURSOR).
// The headless desktop draws no cursor; the test API reads which one is set
// (platform/testing/cursor.h).
#pragma once

#include "win/types.h"

// System cursor ids for LoadCursorW with no instance.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_HELP MAKEINTRESOURCEW(32651)

// Indices of GetClassLongPtrW and SetClassLongPtrW.
#define GCLP_HCURSOR (-12)

// The system cursor of that id (the same handle on every call); null, with
// ERROR_RESOURCE_NAME_NOT_FOUND, for an unknown id or a program's own cursor resource.
HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Returns the previous cursor of the calling process.
HCURSOR WINAPI SetCursor(HCURSOR cursor);
HCURSOR WINAPI GetCursor();

// The window's class value; only GCLP_HCURSOR is kept. 0 with ERROR_INVALID_WINDOW_HANDLE for
// no window of this process, ERROR_INVALID_INDEX for another index.
ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index);
// Returns the previous value.
ULONG_PTR WINAPI SetClassLongPtrW(HWND window, int index, LONG_PTR value);
