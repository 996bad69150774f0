// Test API: the Windows version that VerifyVersionInfoW reports, for this process.
#pragma once

#include <windows.h>

namespace platform::testing {

void SetWindowsVersion(DWORD major, DWORD minor);
// Back to Windows 10.0.
void ResetWindowsVersion();

}  // namespace platform::testing
