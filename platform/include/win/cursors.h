// Cursors: LoadCursorW for the system's shared cursors, SetCursor and GetCursor. The headless
// desktop shows no cursor; the test API reads which one is set (platform/testing/cursor.h).
#pragma once

#include "win/types.h"

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_HAND MAKEINTRESOURCEW(32649)

// With a null instance, the shared system cursor of that id (the same handle on every call);
// null with ERROR_RESOURCE_NAME_NOT_FOUND for an unknown id. Program cursors are not supported.
HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR cursorName);
// Sets the thread's cursor and returns the previous one. DefWindowProcW sets the class
// cursor on WM_SETCURSOR over a client area, and sizing arrows over sizing borders.
HCURSOR WINAPI SetCursor(HCURSOR cursor);
HCURSOR WINAPI GetCursor();
// Where the mouse is, in screen coordinates.
BOOL WINAPI GetCursorPos(LPPOINT point);
// Two clicks this close in time (milliseconds) and place (SM_CXDOUBLECLK by
// SM_CYDOUBLECLK) make a double click: 500.
UINT WINAPI GetDoubleClickTime();
