// File attributes. Only the read-only bit maps onto the host (the owner's write permission);
// the directory and reparse-point bits are read from the entry's kind.
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/kernel/file_info.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/paths.h"

DWORD WINAPI GetFileAttributesW(LPCWSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string host = platform::HostPathFromWindows(fileName);
  platform::HostEntry entry;
  if (!platform::DescribeHostEntry(host, &entry)) {
    SetLastError(errno == ENOENT ? platform::MissingPathError(host) : platform::WindowsErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return entry.attributes;
}

BOOL WINAPI SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes) {
  if (!fileName || !*fileName) return platform::FailWith(ERROR_PATH_NOT_FOUND);
  std::string host = platform::HostPathFromWindows(fileName);
  struct stat info;
  if (lstat(host.c_str(), &info) != 0) {
    return platform::FailWith(errno == ENOENT ? platform::MissingPathError(host) : platform::WindowsErrorFromErrno(errno));
  }
  // A link's own attributes are not kept on the host (chmod would change its target), and a
  // folder's read-only bit means nothing; both succeed without a change.
  if (!S_ISREG(info.st_mode)) return TRUE;
  mode_t mode = info.st_mode & 07777;
  mode = (fileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
  if (chmod(host.c_str(), mode) != 0) return platform::FailWithErrno();
  return TRUE;
}
