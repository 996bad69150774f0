// The shell's change notifications (SHChangeNotify) and its folder browser.
#pragma once

#include <windows.h>

#define SHCNE_DELETE 0x00000004L
#define SHCNF_PATHW 0x0005u

// Tells the shell that something changed (SHCNE_*), the items given as SHCNF_* says. The
// stand-in has no shell views to refresh: it records the notification in the session's shell
// log (platform/testing/shell.h), with a path item as its text.
void WINAPI SHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2);

// ---- The shell's folder browser.

// An item identifier list: the shell's name of an item (a folder, a drive, a virtual folder
// such as the network). Callers only pass it on and free it with CoTaskMemFree.
typedef struct _ITEMIDLIST ITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

typedef int(CALLBACK* BFFCALLBACK)(HWND window, UINT message, LPARAM lParam, LPARAM data);

typedef struct _browseinfoW {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;
  LPWSTR pszDisplayName;
  LPCWSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
} BROWSEINFOW, *LPBROWSEINFOW;

#define BIF_RETURNONLYFSDIRS 0x00000001u
#define BIF_DONTGOBELOWDOMAIN 0x00000002u
#define BIF_NEWDIALOGSTYLE 0x00000040u

// Shows the folder browser modally over `info->hwndOwner` and returns once the user has closed
// it: the chosen item (free it with CoTaskMemFree), or null when the user cancelled. The
// stand-in's browser is answered by the simulated user (platform/testing/folder_picker.h); a
// WM_QUIT reaching the calling thread closes it as a cancel and is posted again for the loops
// below it.
PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW info);
// Writes the file-system path of the item into `path` (MAX_PATH characters); FALSE, with an
// empty text, for an item that has none (a virtual folder) or a path too long for the buffer.
BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE item, LPWSTR path);
