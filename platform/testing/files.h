// Test control of the file system as the launcher sees it.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::testing {

// Holds the file (Windows path; it need not exist) as another process would that opened it
// without sharing: opening, deleting, moving or copying onto it fails with
// ERROR_SHARING_VIOLATION until it is unlocked. A child process sees the locks placed before
// it started.
void LockFile(std::wstring_view path);
void UnlockFile(std::wstring_view path);

// Makes GetDiskFreeSpaceExW report these sizes for every folder on the drive ('C', 'Z', ...)
// instead of the host's, until cleared.
void SetDiskSpace(wchar_t drive, uint64_t totalBytes, uint64_t freeBytes);
void ClearDiskSpace(wchar_t drive);

}  // namespace platform::testing
