// Where the running program lives.
#pragma once

#include <windows.h>

#include <string>

namespace zbase {

// The module that holds this code (the allocation base of one of its own functions).
HMODULE CurrentModuleHandle();

// The module's file path, empty when it cannot be told.
std::wstring GetModuleFilePath(HMODULE module);

// The path up to and including its last separator ("\" or "/"), which must stand at index 1
// or later. False, with the folder untouched, for a path of 0 or 1 characters or without
// such a separator.
bool ExtractDirectory(const std::wstring& path, std::wstring& folder);

// The folder of the module that holds the program's code, ending with a separator; ".\"
// (the working directory) when it cannot be told.
std::wstring GetModuleDirectory();

}  // namespace zbase
