// Menus: CreateMenu, CreatePopupMenu, AppendMenuW, DestroyMenu, TrackPopupMenuEx.
//
// TrackPopupMenuEx runs the system's modal menu loop on the calling thread: it dispatches the
// thread's messages (posted messages, timers, sent messages) until the menu ends. On the
// headless desktop nobody clicks; a test plays the user with platform/testing/menus.h.
#pragma once

#include "win/types.h"

typedef struct tagTPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;

// AppendMenuW flags.
#define MF_STRING 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_CHECKED 0x0008u
// The item opens a sub-menu: its id is that menu's handle.
#define MF_POPUP 0x0010u
#define MF_SEPARATOR 0x0800u

// TrackPopupMenuEx flags.
#define TPM_LEFTALIGN 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

// An empty menu bar; the stand-in keeps it as it keeps a pop-up menu.
HMENU WINAPI CreateMenu();
HMENU WINAPI CreatePopupMenu();
BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
// Also destroys the sub-menus of its MF_POPUP items, as Windows does.
BOOL WINAPI DestroyMenu(HMENU menu);
// Sends WM_ENTERMENULOOP and WM_INITMENUPOPUP to `owner` (a window of the calling thread),
// runs the menu loop, then sends WM_UNINITMENUPOPUP and WM_EXITMENULOOP. With TPM_RETURNCMD
// the result is the chosen item's id (0 when the menu was dismissed); without it a choice is
// posted to the owner as WM_COMMAND (unless TPM_NONOTIFY) and the result is nonzero.
// A WM_QUIT taken by the loop dismisses the menu and is posted again.
BOOL WINAPI TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
