// How a host file looks through the Windows file API: its attributes, size and times.
#pragma once

#include <windows.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace platform {

struct HostEntry {
  DWORD attributes = 0;
  uint64_t size = 0;
  FILETIME created{};
  FILETIME accessed{};
  FILETIME written{};
};

// Describes the entry itself; a symbolic link is a reparse point (also a directory when it
// leads to one) and is not followed. False with errno set when there is no such entry.
bool DescribeHostEntry(const std::string& hostPath, HostEntry* entry);

// A regular file without its owner's write permission is read-only. Folders never are: on
// Windows the read-only bit of a folder does not protect its content.
bool IsReadOnly(const struct stat& info);

// Host time as 100-nanosecond intervals since 1601-01-01 UTC.
FILETIME FileTimeFromHost(const struct timespec& time);

}  // namespace platform
