// Message queues: PostMessageW, SendMessageW, GetMessageW, PeekMessageW, DispatchMessageW,
// the queue status and the waits that wake for messages.
//
// Every thread that uses them has one queue. Its order is that of Windows: messages sent from
// other threads (and processes) are handled first, inside GetMessageW, PeekMessageW,
// WaitMessage, MsgWaitForMultipleObjectsEx and the waits of the thread's own SendMessageW;
// then posted messages in posting order; WM_QUIT once no posted message is left; WM_TIMER last,
// made when it is looked for.
#pragma once

#include "win/types.h"
#include "win/window.h"

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

// The data of WM_COPYDATA. Sent to a window of another process, the cbData bytes at lpData
// are copied into the receiving process, which sees them only while it handles the message.
typedef struct tagCOPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  PVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_ENABLE 0x000Au
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_SHOWWINDOW 0x0018u
#define WM_GETMINMAXINFO 0x0024u
#define WM_COPYDATA 0x004Au
#define WM_NCMOUSEMOVE 0x00A0u
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_NCCALCSIZE 0x0083u
#define WM_COMMAND 0x0111u
#define WM_TIMER 0x0113u
#define WM_INITMENUPOPUP 0x0117u
#define WM_UNINITMENUPOPUP 0x0125u
#define WM_MOUSEFIRST 0x0200u
#define WM_MOUSEMOVE 0x0200u
#define WM_MOUSELAST 0x020Du
#define WM_ENTERMENULOOP 0x0211u
#define WM_EXITMENULOOP 0x0212u
#define WM_USER 0x0400u
#define WM_APP 0x8000u

// PeekMessageW options.
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

// Queue status bits (GetQueueStatus, MsgWaitForMultipleObjectsEx).
#define QS_KEY 0x0001u
#define QS_MOUSEMOVE 0x0002u
#define QS_MOUSEBUTTON 0x0004u
#define QS_POSTMESSAGE 0x0008u
#define QS_TIMER 0x0010u
#define QS_PAINT 0x0020u
#define QS_SENDMESSAGE 0x0040u
#define QS_HOTKEY 0x0080u
#define QS_ALLPOSTMESSAGE 0x0100u
#define QS_RAWINPUT 0x0400u
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY | QS_RAWINPUT)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)

// MsgWaitForMultipleObjectsEx flags. Without MWMO_INPUTAVAILABLE the wait ends only for
// messages that arrived since the queue was last looked at.
#define MWMO_WAITALL 0x0001u
#define MWMO_ALERTABLE 0x0002u
#define MWMO_INPUTAVAILABLE 0x0004u

// Codes of CallMsgFilterW for the system's own modal loops.
#define MSGF_DIALOGBOX 0
#define MSGF_MENU 2

// A queue holds at most this many posted messages; a post beyond fails with
// ERROR_NOT_ENOUGH_QUOTA.
#define USER_POSTED_MESSAGE_LIMIT 10000

// To a window of another thread or process: queued there and handled by that thread.
// A message to a window of another process carries wParam and lParam as numbers, except
// WM_COPYDATA, whose data is copied. False with ERROR_MESSAGE_SYNC_ONLY for WM_COPYDATA.
BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Sets the calling thread's quit request: GetMessageW returns WM_QUIT once no posted message
// is left.
void WINAPI PostQuitMessage(int exitCode);
// Calls the window procedure directly on the window's own thread; otherwise waits until the
// window's thread (in this or another process) has handled the message and returns its
// answer, handling messages sent to the calling thread meanwhile. 0 when the window is gone
// or its thread ends first.
LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// `window` null: any window of the thread and thread messages; (HWND)-1: thread messages
// only; a window: that window and its children. A message range of 0, 0 takes every message.
BOOL WINAPI PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                         UINT removeMessage);
// 0 for WM_QUIT, -1 for an invalid window, else nonzero.
BOOL WINAPI GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
// Waits until a new message is in the queue.
BOOL WINAPI WaitMessage();
// The headless desktop has no keyboard yet: no message is translated.
BOOL WINAPI TranslateMessage(const MSG* message);
LRESULT WINAPI DispatchMessageW(const MSG* message);
// Offers a message to the thread's message filters; nonzero when one of them handled it.
BOOL WINAPI CallMsgFilterW(LPMSG message, int code);
// High word: what is in the queue now; low word: what arrived since the last look.
DWORD WINAPI GetQueueStatus(UINT flags);
// WAIT_OBJECT_0 + i for a signalled handle, WAIT_OBJECT_0 + count when input of `wakeMask`
// is available, WAIT_TIMEOUT, or WAIT_FAILED. Only MWMO_INPUTAVAILABLE and MWMO_ALERTABLE
// (which has no effect) are supported.
DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                         DWORD wakeMask, DWORD flags);
