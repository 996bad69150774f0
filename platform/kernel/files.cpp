// Opening, reading, writing and positioning files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <limits>

#include "platform/kernel/file_info.h"
#include "platform/kernel/file_object.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/image_copy.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/running_images.h"
#include "platform/kernel/text.h"

namespace platform {
namespace {

// One of these bits is enough to count as reading; GENERIC_ALL stands in both masks and so gives
// both kinds of access.
constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;

HANDLE FailOpen(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// The returned pointer shares ownership, so the object and its descriptor last through the
// caller's work even if the handle is closed meanwhile.
std::shared_ptr<FileObject> LookUpFile(HANDLE file) {
  std::shared_ptr<FileObject> object = LookUpHandleAs<FileObject>(file);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Opens or creates the host file without truncating it (truncation waits until the share
// check has passed). `created` tells whether this call made the file.
UniqueFd OpenHostFile(const std::string& host, bool read, bool write, DWORD disposition,
                      mode_t mode, bool* created) {
  int access = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  int flags = access | O_CLOEXEC;
  *created = false;
  // O_EXCL makes the creation atomic, so exactly one of several racing callers sees `created` set.
  // When the file is already there, CREATE_NEW fails with EEXIST and the other two go on to the
  // plain open below.
  if (disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
    int fd = open(host.c_str(), flags | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
      *created = true;
      return UniqueFd(fd);
    }
    if (errno != EEXIST || disposition == CREATE_NEW) return UniqueFd();
  }
  return UniqueFd(open(host.c_str(), flags));
}

}  // namespace

// A short read is not taken for the end of the file; only a read of 0 bytes is. When an error
// comes after some data, done still tells how much of the buffer was filled.
bool ReadFully(int fd, void* buffer, size_t count, size_t* done) {
  *done = 0;
  while (*done < count) {
    ssize_t got = read(fd, static_cast<char*>(buffer) + *done, count - *done);
    // A signal interrupted the call before it moved data, so the same piece is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    *done += static_cast<size_t>(got);
  }
  return true;
}

// One write may take only part of the data, as on a pipe, so the loop goes on from the first byte
// not yet written.
bool WriteFully(int fd, const void* buffer, size_t count, size_t* done) {
  *done = 0;
  while (*done < count) {
    ssize_t put = write(fd, static_cast<const char*>(buffer) + *done, count - *done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    *done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace platform

using platform::FailWith;
using platform::FailWithErrno;
using platform::FileObject;

// The first stat serves to choose the Windows error and to refuse early. The file may still appear
// or vanish before the host open, so that call's own result decides. The open file is then claimed
// in the share table, emptied if asked, and handed with its share record to a FileObject; a return
// before that point closes the descriptor and ends the claim.
HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                          DWORD flagsAndAttributes, HANDLE) {
  using platform::FailOpen;
  if (!fileName || !*fileName) return FailOpen(ERROR_PATH_NOT_FOUND);
  if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING) {
    return FailOpen(ERROR_INVALID_PARAMETER);
  }
  const bool read = desiredAccess & platform::kReadAccess;
  const bool write = desiredAccess & platform::kWriteAccess;
  const bool truncate = creationDisposition == TRUNCATE_EXISTING || creationDisposition == CREATE_ALWAYS;
  // CREATE_ALWAYS may empty a file without write access, but TRUNCATE_EXISTING requires it.
  if (creationDisposition == TRUNCATE_EXISTING && !write) return FailOpen(ERROR_INVALID_PARAMETER);

  const std::string host = platform::HostPathFromWindows(fileName);
  struct stat existing;
  const bool exists = stat(host.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return FailOpen(ERROR_ACCESS_DENIED);
  if (exists && creationDisposition == CREATE_NEW) return FailOpen(ERROR_FILE_EXISTS);
  if (!exists && (creationDisposition == OPEN_EXISTING || creationDisposition == TRUNCATE_EXISTING)) {
    return FailOpen(platform::MissingPathError(host));
  }
  // A read-only file refuses writers even to a host superuser, as it does on Windows.
  if (exists && (write || truncate) && platform::IsReadOnly(existing)) return FailOpen(ERROR_ACCESS_DENIED);
  // A running program's file is not written while it runs.
  if (exists && (write || truncate) && platform::IsRunningImage(existing)) return FailOpen(ERROR_SHARING_VIOLATION);
  // Tested before the host open, so that a locked path that does not exist yet is not created. An
  // open that asks for no access and empties nothing passes, since it takes no part in sharing.
  if ((desiredAccess != 0 || truncate) && platform::IsLockedByTest(host)) {
    return FailOpen(ERROR_SHARING_VIOLATION);
  }

  const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  bool created = false;
  // ftruncate needs a writable descriptor, so emptying the file asks for one even if the caller
  // did not. The FileObject below gets the caller's own `write`, and WriteFile goes by that.
  platform::UniqueFd fd = platform::OpenHostFile(host, read, write || truncate, creationDisposition, mode, &created);
  if (!fd.valid()) {
    return FailOpen(errno == ENOENT ? platform::MissingPathError(host) : platform::WindowsErrorFromErrno(errno));
  }
  struct stat opened;
  // The identity comes from the descriptor, not the path, so the claim concerns the file really
  // opened even if the path has been given to another one since the first stat.
  fstat(fd.get(), &opened);
  platform::ShareClaim claim;
  claim.uses = (read ? FILE_SHARE_READ : 0) | (write ? FILE_SHARE_WRITE : 0);
  claim.allows = shareMode;
  auto share = platform::ClaimFile({opened.st_dev, opened.st_ino}, host, claim);
  if (!share) {
    // A refused open leaves no new empty file behind.
    if (created) unlink(host.c_str());
    return FailOpen(ERROR_SHARING_VIOLATION);
  }
  // Emptying comes after the claim, so a sharing conflict leaves the contents as they were. EINVAL
  // is let pass because it is the answer for things that have no length to cut, such as devices.
  if (truncate && !created && ftruncate(fd.get(), 0) != 0 && errno != EINVAL) {
    return FailOpen(platform::WindowsErrorFromErrno(errno));
  }
  HANDLE handle = platform::AddHandle(std::make_shared<FileObject>(std::move(fd), read, write, std::move(share)));
  const bool reportsExisting = creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
  // The last error is set on success too: it is the caller's only sign of whether these two
  // dispositions found a file or made one.
  SetLastError(reportsExisting && !created ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                          DWORD flagsAndAttributes, HANDLE templateFile) {
  if (!fileName) return platform::FailOpen(ERROR_PATH_NOT_FOUND);
  // The narrow name is read as UTF-8, not in a Windows code page.
  std::wstring wide = platform::WideFromUtf8(fileName);
  return CreateFileW(wide.c_str(), desiredAccess, shareMode, security, creationDisposition,
                     flagsAndAttributes, templateFile);
}

// Reaching the end of the file is a success with a smaller count: asking for 100 bytes when 30 are
// left gives TRUE and 30, and the next call gives TRUE and 0.
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                     struct _OVERLAPPED* overlapped) {
  if (bytesRead) *bytesRead = 0;
  // Reads use the descriptor's own position and finish before returning, so a request with an
  // OVERLAPPED is refused.
  if (overlapped) return FailWith(ERROR_INVALID_PARAMETER);
  auto object = platform::LookUpFile(file);
  if (!object) return FALSE;
  if (!object->canRead()) return FailWith(ERROR_ACCESS_DENIED);
  size_t done = 0;
  bool ok = platform::ReadFully(object->fd(), buffer, bytesToRead, &done);
  if (bytesRead) *bytesRead = static_cast<DWORD>(done);
  return ok ? TRUE : FailWithErrno();
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                      struct _OVERLAPPED* overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  if (overlapped) return FailWith(ERROR_INVALID_PARAMETER);
  auto object = platform::LookUpFile(file);
  if (!object) return FALSE;
  if (!object->canWrite()) return FailWith(ERROR_ACCESS_DENIED);
  // The count returned here is taken as already written, and WriteFully continues from that offset
  // with the remainder. If it is 0, the whole buffer goes through WriteFully.
  size_t done = platform::CopyFromProgramImage(object->fd(), buffer, bytesToWrite);
  size_t rest = 0;
  bool ok = platform::WriteFully(object->fd(), static_cast<const char*>(buffer) + done, bytesToWrite - done, &rest);
  done += rest;
  if (bytesWritten) *bytesWritten = static_cast<DWORD>(done);
  return ok ? TRUE : FailWithErrno();
}

// Turns each move into an absolute position and seeks there: from position 100, FILE_CURRENT with
// -30 goes to 70, while -130 fails with ERROR_NEGATIVE_SEEK.
BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distanceToMove, PLARGE_INTEGER newFilePointer,
                             DWORD moveMethod) {
  auto object = platform::LookUpFile(file);
  if (!object) return FALSE;
  if (moveMethod > FILE_END) return FailWith(ERROR_INVALID_PARAMETER);
  int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  off_t base = whence == SEEK_SET ? 0 : lseek(object->fd(), 0, whence);
  if (base < 0) return FailWithErrno();
  if (distanceToMove.QuadPart < 0 && base < -distanceToMove.QuadPart) return FailWith(ERROR_NEGATIVE_SEEK);
  // The limit is compared by subtraction, because the sum itself could overflow off_t.
  if (distanceToMove.QuadPart > 0 && base > std::numeric_limits<off_t>::max() - distanceToMove.QuadPart) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  off_t position = lseek(object->fd(), base + distanceToMove.QuadPart, SEEK_SET);
  if (position < 0) return FailWithErrno();
  if (newFilePointer) newFilePointer->QuadPart = position;
  // SetFilePointer relies on this: its callers need the last error to tell a valid result from a
  // failure.
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod) {
  LARGE_INTEGER distance;
  if (distanceToMoveHigh) {
    // The high half carries the sign and the low half must be widened without one, or a negative
    // low half would overwrite the high bits: high -1 with low -16 (0xFFFFFFF0) gives -16.
    distance.QuadPart = (static_cast<LONGLONG>(*distanceToMoveHigh) << 32) | static_cast<DWORD>(distanceToMove);
  } else {
    // Without a high half the low one is a signed distance, so -10 moves back by ten.
    distance.QuadPart = distanceToMove;
  }
  auto object = platform::LookUpFile(file);
  if (!object) return INVALID_SET_FILE_POINTER;
  // Kept so that the move can be taken back below.
  off_t before = lseek(object->fd(), 0, SEEK_CUR);
  LARGE_INTEGER position;
  if (!SetFilePointerEx(file, distance, &position, moveMethod)) return INVALID_SET_FILE_POINTER;
  if (!distanceToMoveHigh && position.QuadPart > 0xFFFFFFFFll) {
    // The new position cannot be told with one 32-bit value: the move is undone.
    lseek(object->fd(), before, SEEK_SET);
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceToMoveHigh) *distanceToMoveHigh = static_cast<LONG>(position.QuadPart >> 32);
  // A low half of 0xFFFFFFFF equals INVALID_SET_FILE_POINTER; the ERROR_SUCCESS left by
  // SetFilePointerEx marks it as a position.
  return static_cast<DWORD>(position.QuadPart);
}

BOOL WINAPI FlushFileBuffers(HANDLE file) {
  auto object = platform::LookUpFile(file);
  if (!object) return FALSE;
  if (!object->canWrite()) return FailWith(ERROR_ACCESS_DENIED);
  // Devices and pipes have nothing to sync.
  if (fsync(object->fd()) != 0 && errno != EINVAL && errno != EROFS) return FailWithErrno();
  return TRUE;
}

BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize) {
  auto object = platform::LookUpFile(file);
  if (!object) return FALSE;
  struct stat info;
  if (fstat(object->fd(), &info) != 0) return FailWithErrno();
  fileSize->QuadPart = info.st_size;
  return TRUE;
}

// A size of 0x100000005 returns 5 and stores 1 in the high half; without fileSizeHigh the upper
// part is lost to the caller.
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size.QuadPart >> 32);
  // A low half of 0xFFFFFFFF looks like INVALID_FILE_SIZE, and only the last error tells the two
  // apart.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size.QuadPart);
}
