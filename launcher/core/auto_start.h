// Starting the launcher with Windows: a value under the Run keys of HKEY_LOCAL_MACHINE that
// names the launcher's executable. The key of the 32-bit view is tried first, the plain one
// where it cannot be opened.
#pragma once

#include <string>

inline constexpr const wchar_t* kAutoStartKey = L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kAutoStartFallbackKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kAutoStartValueName = L"QZTLauncher";

// Stores the executable's path as the value; true when it is stored now (written, or already
// there).
bool RegisterAutoStart(const std::wstring& executablePath);
// Removes the value; a failure is not reported (there may be nothing to remove).
void UnregisterAutoStart();
