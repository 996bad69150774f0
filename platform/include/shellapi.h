// Shell execution, tray icons and command-line splitting: ShellExecuteW, Shell_NotifyIconW, CommandLineToArgvW.
#pragma once

#include <windows.h>

// Splits a command line by the Windows rules: the program path (argument 0) runs to the next
// quote when it begins with one, else to the first blank, with no escapes; every later
// argument is separated by blanks or tabs outside quotes, a quote toggles quoting (an empty
// "" is an empty argument), 2n backslashes before a quote give n backslashes and 2n+1 give n
// and a literal quote, other backslashes stand for themselves, and "" inside quotes is a
// literal quote. An empty line gives the executable's path alone. The result is one block
// (the array, a null after the last argument, then the texts) that LocalFree releases.
LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR commandLine, int* count);
