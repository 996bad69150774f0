// The clipboard: one store of data in several formats, opened by one window at a time. Data
// travels as movable global memory blocks (win/memory.h); the clipboard owns a block once
// SetClipboardData has taken it.
#pragma once

#include "win/types.h"

#define ERROR_CLIPBOARD_NOT_OPEN 1418L

#define CF_TEXT 1u
#define CF_BITMAP 2u
#define CF_OEMTEXT 7u
#define CF_DIB 8u
#define CF_UNICODETEXT 13u
#define CF_HDROP 15u
#define CF_LOCALE 16u

// Opens the clipboard for the thread (the window may be null); FALSE with ERROR_ACCESS_DENIED
// while another thread holds it open.
BOOL WINAPI OpenClipboard(HWND newOwner);
BOOL WINAPI CloseClipboard();
// Frees every format's data; the opener becomes the owner. FALSE unless this thread opened it.
BOOL WINAPI EmptyClipboard();
// The format's data, owned by the clipboard; null when there is none or the clipboard is not
// open on this thread.
HANDLE WINAPI GetClipboardData(UINT format);
// Takes the block for the format (replacing the format's old data); null on failure.
HANDLE WINAPI SetClipboardData(UINT format, HANDLE memory);
// Needs no open clipboard.
BOOL WINAPI IsClipboardFormatAvailable(UINT format);
int WINAPI CountClipboardFormats();
// The format after `format` (0 starts), 0 after the last. The clipboard must be open.
UINT WINAPI EnumClipboardFormats(UINT format);
HWND WINAPI GetClipboardOwner();
// A format number for the name (0xC000 and up), the same for the same name in any case.
UINT WINAPI RegisterClipboardFormatW(LPCWSTR name);
