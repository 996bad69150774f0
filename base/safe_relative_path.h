// Paths and names from remote data (version maps, patch lists, pending lists, server answers)
// are checked here before the launcher joins them to one of its folders, so that nothing is
// read, written, moved or deleted outside the folders it owns.
#pragma once

#include <string_view>

// True for a relative path that stays inside the folder it is joined to: not empty, no leading
// separator ("/" or "\"), no drive letter or any other ":", no component that Windows reads as
// the parent folder ("..", also with more dots or trailing blanks), and no control characters
// (NUL included).
bool IsSafeRelativePath(std::string_view path);

// True for a name that may stand for a file inside one folder (a font in the fonts folder): a
// safe relative path without separators that is not only dots and blanks.
bool IsBareFileName(std::string_view name);

// True for a version that may name a folder: not empty, only digits and "_".
bool IsVersionFolderName(std::string_view version);

// True for an MD5 digest that may name a stored file: exactly 32 hexadecimal digits.
bool IsMd5FileName(std::string_view digest);
