// Windows path arithmetic shared by the CRT and shell stand-ins.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The current directory in Windows form ("Z:\home\...").
std::wstring CurrentWindowsDirectory();

// The absolute form of a Windows path: made absolute against the current directory (a path
// that starts with a separator is on the current drive), "\" separators, "." and ".." parts
// folded (".." never climbs above the drive root); a trailing separator stays.
std::wstring FullWindowsPath(std::wstring_view path);

}  // namespace platform
