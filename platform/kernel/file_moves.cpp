// Deleting, moving and copying files, with the refusals Windows makes: read-only files are
// not deleted or replaced, files held open without FILE_SHARE_DELETE are not deleted or moved,
// the program file of a running process is neither deleted, replaced nor copied onto (it may
// be renamed), folders are never replaced by a file.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <vector>

#include "platform/kernel/file_info.h"
#include "platform/kernel/file_object.h"
#include "platform/kernel/file_sharing.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/running_images.h"
#include "platform/kernel/unique_fd.h"

namespace platform {
namespace {

// Every ShareClaim here pairs this with the one mode the operation needs: delete for removing or
// moving, read for a copy's source, write for its target.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr size_t kCopyChunk = 1 << 16;

// Device and inode together identify a file whatever path leads to it, so hard links compare
// equal.
FileIdentity IdentityOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// Whether the entry (described by lstat) may be deleted or replaced now.
DWORD RemovalRefusal(const std::string& host, const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return ERROR_SUCCESS;  // only the link goes
  // These checks come before the sharing check, so a read-only file that is also held open reports
  // ERROR_ACCESS_DENIED. ERROR_SUCCESS is zero, which lets callers test the result directly as a
  // refusal.
  if (S_ISDIR(info.st_mode) || IsReadOnly(info) || IsRunningImage(info)) return ERROR_ACCESS_DENIED;
  if (!MayUseFile(IdentityOf(info), host, ShareClaim{FILE_SHARE_DELETE, kShareAll})) {
    return ERROR_SHARING_VIOLATION;
  }
  return ERROR_SUCCESS;
}

// Reads errno, so call it straight after the failed lstat or stat, before anything else can change
// errno.
DWORD LstatError(const std::string& host) {
  return errno == ENOENT ? MissingPathError(host) : WindowsErrorFromErrno(errno);
}

// Copies content, permissions and modification time; a target that could not be completed
// is removed again. Returns the Windows error, ERROR_SUCCESS when the copy is whole.
DWORD CopyHostFile(const std::string& source, const std::string& target, bool failIfExists) {
  UniqueFd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return WindowsErrorFromErrno(errno);
  struct stat sourceInfo;
  if (fstat(in.get(), &sourceInfo) != 0) return WindowsErrorFromErrno(errno);
  // O_EXCL makes open itself refuse a target that appeared after the caller's check. Otherwise an
  // existing target is emptied here, before any data is copied.
  int createFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  // A new file stays private to its owner until the source's permissions are applied at the end.
  UniqueFd out(open(target.c_str(), createFlags, 0600));
  // Returning here leaves the target alone; the unlink below is reached only after this call has
  // opened it.
  if (!out.valid()) return errno == EEXIST ? ERROR_FILE_EXISTS : WindowsErrorFromErrno(errno);

  std::vector<char> chunk(kCopyChunk);
  int failure = 0;
  for (;;) {
    size_t got = 0;
    size_t put = 0;
    if (!ReadFully(in.get(), chunk.data(), chunk.size(), &got)) {
      // Saved at once, because the cleanup calls below may overwrite errno.
      failure = errno;
      break;
    }
    if (got == 0) break;
    if (!WriteFully(out.get(), chunk.data(), got, &put)) {
      failure = errno;
      break;
    }
  }
  if (!failure) {
    // Set after the last write, since each write would move the modification time again.
    struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
    futimens(out.get(), times);
    fchmod(out.get(), sourceInfo.st_mode & 07777);
    // Closing can still report a failed write, so the copy counts as whole only after this
    // succeeds.
    if (out.Reset() != 0) failure = errno;
  }
  if (failure) {
    out.Reset();
    unlink(target.c_str());
    return WindowsErrorFromErrno(failure);
  }
  return ERROR_SUCCESS;
}

DWORD RenameHostEntry(const std::string& source, const std::string& target, bool replace) {
  if (replace) return rename(source.c_str(), target.c_str()) == 0 ? ERROR_SUCCESS : WindowsErrorFromErrno(errno);
  // The kernel checks for the target and renames in one step, so a file created since the caller's
  // lstat is not overwritten.
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return ERROR_SUCCESS;
  if (errno == EEXIST) return ERROR_ALREADY_EXISTS;
  if (errno != EINVAL && errno != ENOSYS) return WindowsErrorFromErrno(errno);
  // A file system without no-replace renames: the target was seen missing just before.
  return rename(source.c_str(), target.c_str()) == 0 ? ERROR_SUCCESS : WindowsErrorFromErrno(errno);
}

}  // namespace
}  // namespace platform

using platform::FailWith;

BOOL WINAPI DeleteFileW(LPCWSTR fileName) {
  if (!fileName || !*fileName) return FailWith(ERROR_PATH_NOT_FOUND);
  std::string host = platform::HostPathFromWindows(fileName);
  struct stat info;
  // lstat describes a link itself, so deleting a link never touches what it leads to.
  if (lstat(host.c_str(), &info) != 0) return FailWith(platform::LstatError(host));
  // Folders are refused here too, before unlink is tried.
  if (DWORD refusal = platform::RemovalRefusal(host, info)) return FailWith(refusal);
  return unlink(host.c_str()) == 0 ? TRUE : platform::FailWithErrno();
}

BOOL WINAPI MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
  if (!existingFileName || !newFileName || !*existingFileName || !*newFileName) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return FailWith(ERROR_NOT_SUPPORTED);
  const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
  std::string source = platform::HostPathFromWindows(existingFileName);
  std::string target = platform::HostPathFromWindows(newFileName);
  struct stat sourceInfo;
  if (lstat(source.c_str(), &sourceInfo) != 0) return FailWith(platform::LstatError(source));
  // A read-only file may be renamed; one held open without delete sharing may not.
  const bool sourceIsFile = S_ISREG(sourceInfo.st_mode);
  // Only regular files are checked for sharing; folders and links go on to the target checks.
  if (sourceIsFile && !platform::MayUseFile(platform::IdentityOf(sourceInfo), source,
                                           platform::ShareClaim{FILE_SHARE_DELETE, platform::kShareAll})) {
    return FailWith(ERROR_SHARING_VIOLATION);
  }

  struct stat targetInfo;
  if (lstat(target.c_str(), &targetInfo) == 0) {
    const bool sameEntry = platform::IdentityOf(targetInfo) == platform::IdentityOf(sourceInfo);
    // The target checks are skipped when both names lead to the same file. Otherwise a read-only
    // file moved onto its own name with replacement allowed would be refused.
    if (!sameEntry) {
      if (!replace) return FailWith(ERROR_ALREADY_EXISTS);
      // Even with MOVEFILE_REPLACE_EXISTING, only a file or a link may take the place of an
      // existing entry.
      if (!sourceIsFile && !S_ISLNK(sourceInfo.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
      if (DWORD refusal = platform::RemovalRefusal(target, targetInfo)) return FailWith(refusal);
    }
  } else if (platform::IsLockedByTest(target)) {
    // A missing target has no identity to pass to MayUseFile, so a lock set by a test is looked up
    // by path.
    return FailWith(ERROR_SHARING_VIOLATION);
  }

  DWORD result = platform::RenameHostEntry(source, target, replace);
  // A rename cannot cross file systems. With MOVEFILE_COPY_ALLOWED a regular file is copied
  // instead; folders and links return the error.
  if (result == ERROR_NOT_SAME_DEVICE && (flags & MOVEFILE_COPY_ALLOWED) && sourceIsFile) {
    result = platform::CopyHostFile(source, target, !replace);
    // The source goes only after a whole copy. If it cannot be removed, both files remain and the
    // call fails.
    if (result == ERROR_SUCCESS && unlink(source.c_str()) != 0) result = platform::WindowsErrorFromErrno(errno);
  }
  return result == ERROR_SUCCESS ? TRUE : FailWith(result);
}

BOOL WINAPI CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
  if (!existingFileName || !newFileName || !*existingFileName || !*newFileName) {
    return FailWith(ERROR_PATH_NOT_FOUND);
  }
  std::string source = platform::HostPathFromWindows(existingFileName);
  std::string target = platform::HostPathFromWindows(newFileName);
  struct stat sourceInfo;
  // stat follows links, unlike the lstat used for deleting and moving, so copying a link copies
  // the content it leads to.
  if (stat(source.c_str(), &sourceInfo) != 0) return FailWith(platform::LstatError(source));
  if (S_ISDIR(sourceInfo.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
  if (!platform::MayUseFile(platform::IdentityOf(sourceInfo), source,
                            platform::ShareClaim{FILE_SHARE_READ, platform::kShareAll})) {
    return FailWith(ERROR_SHARING_VIOLATION);
  }
  struct stat targetInfo;
  if (stat(target.c_str(), &targetInfo) == 0) {
    // Tested first, so an existing target reports ERROR_FILE_EXISTS even if it is also read-only
    // or in use.
    if (failIfExists) return FailWith(ERROR_FILE_EXISTS);
    // Copying a file onto itself would empty it before reading it.
    if (platform::IdentityOf(targetInfo) == platform::IdentityOf(sourceInfo)) return FailWith(ERROR_SHARING_VIOLATION);
    if (S_ISDIR(targetInfo.st_mode) || platform::IsReadOnly(targetInfo)) return FailWith(ERROR_ACCESS_DENIED);
    // A running program is a sharing violation here, whereas RemovalRefusal reports it as access
    // denied.
    if (platform::IsRunningImage(targetInfo)) return FailWith(ERROR_SHARING_VIOLATION);
    if (!platform::MayUseFile(platform::IdentityOf(targetInfo), target,
                              platform::ShareClaim{FILE_SHARE_WRITE, platform::kShareAll})) {
      return FailWith(ERROR_SHARING_VIOLATION);
    }
  } else if (platform::IsLockedByTest(target)) {
    return FailWith(ERROR_SHARING_VIOLATION);
  }
  // Passing failIfExists on repeats the check when the file is created, which covers a target that
  // appeared after the stat above.
  DWORD result = platform::CopyHostFile(source, target, failIfExists);
  return result == ERROR_SUCCESS ? TRUE : FailWith(result);
}
