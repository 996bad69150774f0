// Window classes and windows: RegisterClassExW, CreateWindowExW, DefWindowProcW, window data,
// properties, visibility and enablement, enumeration of the desktop's windows.
//
// Windows live on the stand-in's headless desktop (platform/user). Top-level windows of every
// process of one session folder are visible to each other: FindWindowW, GetWindow enumeration,
// IsWindow, GetPropW, IsWindowVisible and GetWindowThreadProcessId reach them, and messages
// posted or sent to them cross to their process (win/messages.h).
#pragma once

#include "win/types.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A class name may be given as the class's atom.
#define MAKEINTATOM(atom) \
  (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(atom))))

typedef struct tagWNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

// Class styles.
#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_GLOBALCLASS 0x4000u

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_THICKFRAME 0x00040000L
#define WS_SYSMENU 0x00080000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_DISABLED 0x08000000L
#define WS_VISIBLE 0x10000000L
#define WS_MINIMIZE 0x20000000L
#define WS_CHILD 0x40000000L
#define WS_POPUP 0x80000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

// Extended window styles.
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L

#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

// The parent that makes a window message-only: it is never shown, never enumerated and only
// receives what is posted or sent to it.
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3)))
// The window argument of a message meant for every top-level window.
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0xffff)))

// Indices of GetWindowLongPtrW and SetWindowLongPtrW.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass);
// Fails with ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
int WINAPI GetClassNameW(HWND window, LPWSTR className, int maxCount);

// Sends WM_GETMINMAXINFO (windows that are not pop-ups or children, or have a thick frame),
// WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE to the new window before it returns; a WM_NCCREATE
// answer of FALSE or a WM_CREATE answer of -1 destroys it again and the result is null.
// Handles are never reused, in any process of the session.
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
// On the window's own thread only. Owned windows are destroyed first; then WM_DESTROY goes to
// the window and to its children (parents first, all still alive), then WM_NCDESTROY to the
// children and last to the window.
BOOL WINAPI DestroyWindow(HWND window);

LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam);

LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index);
LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

BOOL WINAPI SetPropW(HWND window, LPCWSTR name, HANDLE data);
HANDLE WINAPI GetPropW(HWND window, LPCWSTR name);
HANDLE WINAPI RemovePropW(HWND window, LPCWSTR name);

BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI IsWindowVisible(HWND window);
BOOL WINAPI IsIconic(HWND window);
// Returns whether the window was visible before. A window of another thread or process is
// shown by its own thread, as on Windows; the caller waits for it.
BOOL WINAPI ShowWindow(HWND window, int command);
// Returns whether the window was disabled before; sends WM_ENABLE when the state changes.
BOOL WINAPI EnableWindow(HWND window, BOOL enable);
BOOL WINAPI IsWindowEnabled(HWND window);
// Brings the window's top-level window to the top of the desktop's order and makes it the
// foreground window.
BOOL WINAPI SetForegroundWindow(HWND window);
HWND WINAPI GetForegroundWindow();
// Lets two threads share their input state (focus, activation), so that one may bring the
// other's window to the front; FALSE with ERROR_INVALID_PARAMETER for a thread id of 0 or a
// thread attached to itself. The stand-in's foreground rules need no attachment.
BOOL WINAPI AttachThreadInput(DWORD attachThread, DWORD attachToThread, BOOL attach);
// The owned pop-up of the window that was last brought to the foreground, when it is still
// a visible, enabled window; otherwise the window itself.
HWND WINAPI GetLastActivePopup(HWND window);

// The desktop: its children are the top-level windows of every process of the session, in
// order from the top (GW_CHILD) down (GW_HWNDNEXT).
HWND WINAPI GetDesktopWindow();
HWND WINAPI GetWindow(HWND window, UINT relation);
// Top-level windows only, from the top down; class and title compare without regard to case,
// a null argument matches any.
HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName);
DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);
