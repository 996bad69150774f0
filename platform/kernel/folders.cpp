// Creating and removing folders.
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>

#include "platform/kernel/host_errors.h"
#include "platform/kernel/paths.h"

BOOL WINAPI CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES) {
  if (!pathName || !*pathName) return platform::FailWith(ERROR_PATH_NOT_FOUND);
  std::string host = platform::HostPathFromWindows(pathName);
  if (mkdir(host.c_str(), 0777) == 0) return TRUE;
  // mkdir makes only the last part of the path, so ENOENT means that a folder above it is missing.
  return platform::FailWith(errno == ENOENT ? ERROR_PATH_NOT_FOUND : platform::WindowsErrorFromErrno(errno));
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR pathName) {
  if (!pathName || !*pathName) return platform::FailWith(ERROR_PATH_NOT_FOUND);
  std::string host = platform::HostPathFromWindows(pathName);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  struct stat link;
  // lstat looks at a link itself, but a trailing slash would make it follow the link, which is why
  // the slashes are stripped first.
  if (lstat(host.c_str(), &link) != 0) {
    return platform::FailWith(errno == ENOENT ? platform::MissingPathError(host) : platform::WindowsErrorFromErrno(errno));
  }
  if (S_ISLNK(link.st_mode)) {
    // A link to a folder is removed as a folder, and only the link goes; its target stays.
    struct stat target;
    if (stat(host.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return platform::FailWith(ERROR_DIRECTORY);
    // rmdir refuses a symbolic link even when it leads to a folder, so the link is removed with
    // unlink.
    return unlink(host.c_str()) == 0 ? TRUE : platform::FailWithErrno();
  }
  if (!S_ISDIR(link.st_mode)) return platform::FailWith(ERROR_DIRECTORY);
  if (rmdir(host.c_str()) == 0) return TRUE;
  // A folder with contents may be reported as EEXIST, which for other calls means that a name is
  // taken; it gets its own translation here.
  return platform::FailWith(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : platform::WindowsErrorFromErrno(errno));
}
