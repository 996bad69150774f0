/*
 * Turns host failures into Windows last-error codes. FailWithErrno translates errno through
 * WindowsErrorFromErrno and passes the result to FailWith, which stores it; MissingPathError
 * instead looks at the disk to refine a missing path.
 */
#include "platform/kernel/host_errors.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

DWORD WindowsErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY:  // a running program's executable opened for writing
      return ERROR_SHARING_VIOLATION;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// The stat call here can change errno, so a caller that still needs errno must read it first.
DWORD MissingPathError(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  // Stays "." for a bare name such as "a.txt"; "/a.txt" gives "/", and "/x/a.txt" gives "/x".
  std::string folder = ".";
  if (slash == 0) folder = "/";
  if (slash != std::string::npos && slash > 0) folder.assign(hostPath.data(), slash);
  struct stat info;
  bool folderExists = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Must run before any other call that could change errno.
BOOL FailWithErrno() { return FailWith(WindowsErrorFromErrno(errno)); }

BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace platform
