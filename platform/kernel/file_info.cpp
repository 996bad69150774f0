/*
 * Translates the host's stat data into Windows attributes, size and times. The entry is read with
 * lstat, and a second stat that follows the link only decides whether a link leads to a folder.
 * The caller's entry is filled in only once lstat has succeeded.
 */
#include "platform/kernel/file_info.h"

namespace platform {
namespace {

constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ull;

}  // namespace

bool DescribeHostEntry(const std::string& hostPath, HostEntry* entry) {
  struct stat link;
  if (lstat(hostPath.c_str(), &link) != 0) return false;
  DWORD attributes = 0;
  if (S_ISLNK(link.st_mode)) {
    struct stat target;
    attributes = FILE_ATTRIBUTE_REPARSE_POINT;
    // A dangling link fails this stat and keeps the reparse-point bit alone.
    if (stat(hostPath.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
      attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
  } else if (S_ISDIR(link.st_mode)) {
    attributes = FILE_ATTRIBUTE_DIRECTORY;
  } else if (IsReadOnly(link)) {
    attributes = FILE_ATTRIBUTE_READONLY;
  } else {
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, hence the exclusive branches.
    attributes = FILE_ATTRIBUTE_NORMAL;
  }
  entry->attributes = attributes;
  entry->size = S_ISREG(link.st_mode) ? static_cast<uint64_t>(link.st_size) : 0;
  entry->created = FileTimeFromHost(link.st_ctim);
  entry->accessed = FileTimeFromHost(link.st_atim);
  entry->written = FileTimeFromHost(link.st_mtim);
  return true;
}

bool IsReadOnly(const struct stat& info) {
  return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

FILETIME FileTimeFromHost(const struct timespec& time) {
  // Host time 0 becomes 116444736000000000. A negative tv_sec wraps in the cast, and the addition
  // brings it back into range.
  uint64_t ticks = (static_cast<uint64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000ull +
                   static_cast<uint64_t>(time.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace platform
