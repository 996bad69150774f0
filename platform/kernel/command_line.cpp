// The process's command line: GetCommandLineW.
#include <windows.h>

#include "platform/entry/entry.h"

LPWSTR WINAPI GetCommandLineW() { return platform::ProcessCommandLine(); }
