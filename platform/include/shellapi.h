// Shell execution, tray icons and command-line splitting: ShellExecuteW, Shell_NotifyIconW, CommandLineToArgvW.
#pragma once

#include <windows.h>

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
