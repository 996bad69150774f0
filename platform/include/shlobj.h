// Shell change notifications: SHChangeNotify.
#pragma once

#include <windows.h>

#define SHCNE_DELETE 0x00000004L
#define SHCNF_PATHW 0x0005u

// Tells the shell that something changed (SHCNE_*), the items given as SHCNF_* says. The
// stand-in has no shell views to refresh: it records the notification in the session's shell
// log (platform/testing/shell.h), with a path item as its text.
void WINAPI SHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2);
