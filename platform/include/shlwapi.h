// Shell path helpers: PathIsRelativeW, PathIsDirectoryW.
#pragma once

#include <windows.h>

// True unless the path starts with a separator or a drive ("C:"); an empty path is relative.
BOOL WINAPI PathIsRelativeW(LPCWSTR path);
// FILE_ATTRIBUTE_DIRECTORY when the path names an existing folder, else FALSE.
BOOL WINAPI PathIsDirectoryW(LPCWSTR path);
