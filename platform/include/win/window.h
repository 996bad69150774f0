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

typedef struct tagWNDCLASSW {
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
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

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
#define WS_TABSTOP 0x00010000L  // on a child: reached with Tab (the same bit as WS_MAXIMIZEBOX)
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
#define WS_CAPTION 0x00C00000L  // WS_BORDER | WS_DLGFRAME
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

// Extended window styles.
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOACTIVATE 0x08000000L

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

// Indices of GetClassLongPtrW and SetClassLongPtrW.
#define GCLP_HCURSOR (-12)
#define GCL_STYLE (-26)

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

// GetAncestor relations.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass);
ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass);
// Fills `windowClass` (all but cbSize) from the class of that name registered for `instance`,
// or a global or system class; 0 with ERROR_CLASS_DOES_NOT_EXIST when there is none. The
// result is the class's atom. Superclassing registers a copy under another name.
BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW windowClass);
// GCLP_HCURSOR and GCL_STYLE of the window's class; setting changes the class for all of
// its windows.
ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index);
ULONG_PTR WINAPI SetClassLongPtrW(HWND window, int index, LONG_PTR value);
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

// Sends WM_SETTEXT.
BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text);

BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI IsWindowVisible(HWND window);
BOOL WINAPI IsIconic(HWND window);
BOOL WINAPI IsZoomed(HWND window);
// Returns whether the window was visible before. A window of another thread or process is
// shown by its own thread, as on Windows; the caller waits for it. Sends WM_SHOWWINDOW, then
// moves the window (WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, whose default handling sends
// WM_SIZE and WM_MOVE): a window shown for the first time gets its first WM_SIZE and WM_MOVE
// here; minimising, maximising (to the work area of its monitor, or where WM_GETMINMAXINFO
// says) and restoring change its rectangle. Showing a top-level window activates it unless
// the command says otherwise (SW_SHOWNA, SW_SHOWNOACTIVATE, SW_SHOWMINNOACTIVE); hiding or
// minimising the active window activates its owner or the next top-level window of the
// thread. A newly visible window's client area becomes invalid.
BOOL WINAPI ShowWindow(HWND window, int command);
// Returns whether the window was disabled before. Disabling sends WM_CANCELMODE (whose
// default handling releases the capture) and takes the keyboard focus away from the window
// and its children; WM_ENABLE follows when the state changes. A disabled window, and every
// child of one, gets no mouse or keyboard input.
BOOL WINAPI EnableWindow(HWND window, BOOL enable);
BOOL WINAPI IsWindowEnabled(HWND window);
// Brings the window's top-level window to the top of the desktop's order, makes it the
// foreground window and, for a window of this process, activates it (on its own thread).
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
// Calls the procedure with each top-level window, from the top down, until it answers FALSE
// (the result is then FALSE too). The list is taken before the first call: windows created
// during the walk are not visited, and a window destroyed before its turn is skipped, while
// the walk goes on past any window destroyed on the way.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND window, LPARAM data);
BOOL WINAPI EnumWindows(WNDENUMPROC procedure, LPARAM data);
// Moves the window under another parent (null: the desktop, which makes it top-level),
// keeping its position numbers, which are now in the new parent's client coordinates. The
// result is the previous parent (the desktop for a top-level window), null on failure.
HWND WINAPI SetParent(HWND window, HWND newParent);
// The parent of a child window, the owner of a WS_POPUP top-level window, else null.
HWND WINAPI GetParent(HWND window);
// GA_PARENT: the parent (the desktop for a top-level window); GA_ROOT: the top-level window
// that holds the window; GA_ROOTOWNER: that window's owner chain to its end.
HWND WINAPI GetAncestor(HWND window, UINT flags);
// Top-level windows only, from the top down; class and title compare without regard to case,
// a null argument matches any.
HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName);
DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);
