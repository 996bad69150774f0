// Windows paths at the stand-in's boundary. '\' becomes '/'; "C:" is the folder drive_c
// inside the session folder (so C:\Windows\Fonts is harmless), "Z:" is the host root, any
// other drive letter X is the folder drive_x inside the session folder; relative paths stay
// relative to the current directory. Paths handed back to the system are in Windows form.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Windows path (wide) -> host path (UTF-8).
std::string HostPathFromWindows(std::wstring_view path);
// Windows path (narrow, UTF-8) -> host path.
std::string HostPathFromWindowsA(std::string_view path);

// Host path -> Windows path. Absolute host paths get their drive letter ("C:\..." inside
// drive_c of the session folder, "Z:\..." elsewhere); relative paths only change separators.
std::wstring WindowsPathFromHost(std::string_view path);

}  // namespace platform
