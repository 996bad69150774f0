// Shell execution, tray icons and command-line splitting: ShellExecuteW, Shell_NotifyIconW, CommandLineToArgvW.
#pragma once

#include <windows.h>

// Shell_NotifyIconW commands.
#define NIM_ADD 0x00000000u
#define NIM_MODIFY 0x00000001u
#define NIM_DELETE 0x00000002u
#define NIM_SETVERSION 0x00000004u

// NOTIFYICONDATAW.uFlags: which members a call sets.
#define NIF_MESSAGE 0x00000001u
#define NIF_ICON 0x00000002u
#define NIF_TIP 0x00000004u
#define NIF_STATE 0x00000008u
#define NIF_INFO 0x00000010u

// NOTIFYICONDATAW.dwInfoFlags: the balloon's icon and manners.
#define NIIF_NONE 0x00000000u
#define NIIF_INFO 0x00000001u
#define NIIF_WARNING 0x00000002u
#define NIIF_ERROR 0x00000003u
#define NIIF_NOSOUND 0x00000010u
#define NIIF_RESPECT_QUIET_TIME 0x00000080u

// How the icon reports mouse events to its window: version 4 puts the mouse message in the low
// word of lParam, the icon id in its high word and the point in wParam.
#define NOTIFYICON_VERSION 3u
#define NOTIFYICON_VERSION_4 4u

// Balloon notices of a version-4 icon, in the low word of lParam.
#define NIN_SELECT (WM_USER + 0)
#define NIN_BALLOONSHOW (WM_USER + 2)
#define NIN_BALLOONUSERCLICK (WM_USER + 5)

typedef struct _NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR szInfo[256];
  union {
    UINT uTimeout;
    UINT uVersion;
  };
  WCHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;

// Adds, changes or removes an icon of the notification area, identified by its window and
// uID. The stand-in keeps each process's icons (platform/testing/tray.h plays the user on
// them) and records every call that took effect in the session's shell log with what a person
// would see: the icon, the tooltip and a balloon's title and text. Fails (FALSE) for a null
// data pointer, a cbSize below the structure's, a window that does not exist, an add of an
// icon that is there, and a modify, delete or set-version of one that is not; texts are read
// up to their first zero and never beyond their member.
BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);

// ShellExecuteW's failures, returned in place of an instance handle (values of 32 and below).
#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31

// Splits a command line by the Windows rules (platform/kernel/command_line.h: the program path
// without escapes, then arguments in which quotes group and "" is an empty argument); an empty
// line gives the executable's path alone. The result is one block (the array, a null after
// the last argument, then the texts) that LocalFree releases.
LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR commandLine, int* count);

// Asks the shell to carry out `verb` (null: the default one) on `file` (a document, a program
// or a URL). The stand-in has no desktop to hand it to: it records the request in the
// session's shell log (platform/testing/shell.h) and answers as the shell does when it took
// the request, with a value above 32. Only "cmd.exe" is run: its "/c del" command deletes the
// named files once the asking process has ended (platform/shell/command_processor.h). A null
// or empty file is refused with SE_ERR_FNF.
HINSTANCE WINAPI ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                               LPCWSTR directory, INT showCommand);
