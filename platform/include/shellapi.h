// Shell execution, tray icons and command-line splitting: ShellExecuteW, Shell_NotifyIconW, CommandLineToArgvW.
#pragma once

#include <windows.h>

// Splits a command line by the Windows rules (platform/kernel/command_line.h: the program path
// without escapes, then arguments in which quotes group and "" is an empty argument); an empty
// line gives the executable's path alone. The result is one block (the array, a null after
// the last argument, then the texts) that LocalFree releases.
LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR commandLine, int* count);
