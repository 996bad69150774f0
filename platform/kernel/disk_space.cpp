// Free disk space from statvfs, or from what a test set for the drive.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <windows.h>

#include <cerrno>

#include "platform/kernel/full_path.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/machine_overrides.h"
#include "platform/kernel/paths.h"

BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                                PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes) {
  std::wstring full = platform::FullWindowsPath(directoryName ? directoryName : L"");
  std::optional<platform::DiskSpace> space;
  // Only a path with a drive letter can have an override; any other goes straight to the host.
  if (full.size() >= 2 && full[1] == L':') space = platform::DiskSpaceOverride(full[0]);
  if (!space) {
    std::string host = platform::HostPathFromWindows(full);
    struct stat info;
    if (stat(host.c_str(), &info) != 0) return platform::FailWith(ERROR_PATH_NOT_FOUND);
    if (!S_ISDIR(info.st_mode)) return platform::FailWith(ERROR_DIRECTORY);
    struct statvfs volume;
    if (statvfs(host.c_str(), &volume) != 0) return platform::FailWithErrno();
    // statvfs counts blocks in units of f_frsize, so 1000 free blocks of 4096 bytes are 4096000
    // bytes.
    uint64_t unit = volume.f_frsize;
    if (totalNumberOfFreeBytes) totalNumberOfFreeBytes->QuadPart = volume.f_bfree * unit;
    // f_bavail leaves out blocks reserved for privileged users, so the caller's figure can be
    // lower than the total free space.
    if (freeBytesAvailableToCaller) freeBytesAvailableToCaller->QuadPart = volume.f_bavail * unit;
    if (totalNumberOfBytes) totalNumberOfBytes->QuadPart = volume.f_blocks * unit;
    return TRUE;
  }
  // An override has one free figure, which serves both free-space outputs. As in the host branch,
  // a null output is skipped.
  if (totalNumberOfFreeBytes) totalNumberOfFreeBytes->QuadPart = space->freeBytes;
  if (freeBytesAvailableToCaller) freeBytesAvailableToCaller->QuadPart = space->freeBytes;
  if (totalNumberOfBytes) totalNumberOfBytes->QuadPart = space->totalBytes;
  return TRUE;
}
