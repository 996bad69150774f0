// What the Linux entry point records for the Windows view of the process.
#pragma once

#include <windows.h>

namespace platform {

// Builds the process's Windows command line from argv, quoting each argument by the rules
// CommandLineToArgvW reverses.
void RecordProcessArguments(int argc, char** argv);

// The command line recorded at entry (empty when the process has no Windows entry).
LPWSTR ProcessCommandLine();

// The module handle of the executable.
HINSTANCE ProcessInstance();

}  // namespace platform
