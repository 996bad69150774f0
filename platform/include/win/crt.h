// C runtime extensions of the Windows C library: _wfullpath and _fullpath.
#pragma once

#include "win/types.h"

// Makes a path absolute against the current directory and folds "." and ".." parts; the
// result uses "\" separators and a drive letter. With a null buffer the result is allocated
// with malloc (the caller frees it); otherwise null when it does not fit maxLength characters.
wchar_t* _wfullpath(wchar_t* absolutePath, const wchar_t* relativePath, size_t maxLength);
char* _fullpath(char* absolutePath, const char* relativePath, size_t maxLength);
