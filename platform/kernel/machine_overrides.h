// What tests have changed about the machine (platform/testing/ sets it): files held locked by
// "another process", the free space of drives, denied registry writes, the user's locale. Kept as files in the
// session folder, so a child process started by a test sees the same machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct DiskSpace {
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
};

// Whether a test holds any file locked; when none does, no path needs to be made canonical.
// Asked on every file open, deletion and move: the locks are read once per process and
// session folder, so a process sees those placed before its first file operation and its own.
bool AnyPathLockedForTesting();
// The path is the canonical host path (CanonicalHostPath in file_sharing.h).
bool IsPathLockedForTesting(const std::string& canonicalHostPath);

// The free space set for the drive letter (either case), when one is set.
std::optional<DiskSpace> DiskSpaceOverride(wchar_t drive);

bool RegistryWritesDenied();

// The POSIX locale name that stands in for the process locale, when one is set.
std::optional<std::string> UserLocaleOverride();

}  // namespace platform
