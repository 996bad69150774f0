// C runtime extensions of the Windows C library: _wfullpath, _fullpath, and opening C++ file
// streams on a Windows path.
#pragma once

#include <fstream>
#include <string_view>

#include "win/types.h"

// Makes a path absolute against the current directory and folds "." and ".." parts; the
// result uses "\" separators and a drive letter. With a null buffer the result is allocated
// with malloc (the caller frees it); otherwise null when it does not fit maxLength characters.
wchar_t* _wfullpath(wchar_t* absolutePath, const wchar_t* relativePath, size_t maxLength);
char* _fullpath(char* absolutePath, const char* relativePath, size_t maxLength);

// The Windows C++ library opens file streams on wide paths and reads every path as a Windows
// path; the standard streams here take host paths. Code that opens a file as a C++ stream
// goes through these, which map the Windows path first (narrow paths are in the ANSI code
// page). A stream shares the file fully and holds no share lock of its own, but it is
// refused, as on Windows, while a handle holds the file without sharing the access it needs.
std::ifstream OpenInputFileStream(std::wstring_view path,
                                  std::ios_base::openmode mode = std::ios_base::in);
std::ifstream OpenInputFileStream(std::string_view path,
                                  std::ios_base::openmode mode = std::ios_base::in);
std::ofstream OpenOutputFileStream(std::wstring_view path,
                                   std::ios_base::openmode mode = std::ios_base::out);
std::ofstream OpenOutputFileStream(std::string_view path,
                                   std::ios_base::openmode mode = std::ios_base::out);
