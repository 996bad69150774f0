// Cursors: LoadCursorW for the system's shared cursors, SetCursor and GetCursor. The headless
// desktop shows no cursor; the test API reads which one is set (platform/testing/cursor.h).
#pragma once

#include "win/types.h"

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_HAND MAKEINTRESOURCEW(32649)

// With a null instance, the shared system cursor of that id (the same handle on every call);
// null with ERROR_RESOURCE_NAME_NOT_FOUND for an unknown id. Program cursors are not supported.
HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR cursorName);
// Sets the thread's cursor and returns the previous one.
HCURSOR WINAPI SetCursor(HCURSOR cursor);
HCURSOR WINAPI GetCursor();
