// Modules of the system: LoadLibraryW, GetProcAddress, FreeLibrary. The stand-in is linked
// into the executable; the system modules it stands for ("user32.dll", ...) are always
// loaded, and GetProcAddress finds in them the functions the launcher looks up at run time.
// A test decides which of those a machine lacks (platform/testing/system_functions.h), as an
// older Windows would; GetModuleHandleW (win/resources.h) knows the same modules.
#pragma once

#include "win/types.h"

typedef INT_PTR(WINAPI* FARPROC)();

// The handle of a system module the stand-in has, by file name without regard to case (the
// ".dll" may be left out); null with ERROR_MOD_NOT_FOUND for any other.
HMODULE WINAPI LoadLibraryW(LPCWSTR fileName);
// Null with ERROR_PROC_NOT_FOUND for a function the module does not have (or that the test
// took away), with ERROR_MOD_NOT_FOUND for a handle that is no module. Functions are found
// by name only.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
BOOL WINAPI FreeLibrary(HMODULE module);
