// Starting another program without waiting for it.
#pragma once

#include <string>

// Starts `application` (a path; empty: the command line's first part names the program) with
// `commandLine` as its whole command line, in `folder` (empty: the launcher's working
// directory), shown normally. Nothing waits for the program and its handles are closed at
// once. False, with the Windows error in GetLastError, when it could not be started.
bool StartProgram(const std::wstring& application, const std::wstring& commandLine, const std::wstring& folder);
