// C++ file streams on Windows paths (see win/crt.h).
#include <sys/stat.h>
#include <windows.h>

#include "platform/kernel/file_info.h"
#include "platform/kernel/file_sharing.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/running_images.h"
#include "platform/kernel/text.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A stream opens with full sharing, so it is refused only by opens that deny what it does.
bool StreamMayOpen(const std::string& host, DWORD uses) {
  struct stat info;
  if (stat(host.c_str(), &info) != 0) return !IsLockedByTest(host);
  if (S_ISDIR(info.st_mode)) return false;  // a folder is not a file, as on Windows
  if ((uses & FILE_SHARE_WRITE) && (IsReadOnly(info) || IsRunningImage(info))) return false;
  return MayUseFile({info.st_dev, info.st_ino}, host, ShareClaim{uses, kShareAll});
}

template <class Stream>
Stream OpenStream(const std::string& host, std::ios_base::openmode mode, DWORD uses) {
  Stream stream;
  if (StreamMayOpen(host, uses)) {
    stream.open(host, mode);
  } else {
    stream.setstate(std::ios_base::failbit);
  }
  return stream;
}

}  // namespace
}  // namespace platform

std::ifstream OpenInputFileStream(std::wstring_view path, std::ios_base::openmode mode) {
  return platform::OpenStream<std::ifstream>(platform::HostPathFromWindows(path), mode | std::ios_base::in,
                                             FILE_SHARE_READ);
}

std::ifstream OpenInputFileStream(std::string_view path, std::ios_base::openmode mode) {
  return OpenInputFileStream(platform::WideFromUtf8(path), mode);
}

std::ofstream OpenOutputFileStream(std::wstring_view path, std::ios_base::openmode mode) {
  return platform::OpenStream<std::ofstream>(platform::HostPathFromWindows(path), mode | std::ios_base::out,
                                             FILE_SHARE_WRITE);
}

std::ofstream OpenOutputFileStream(std::string_view path, std::ios_base::openmode mode) {
  return OpenOutputFileStream(platform::WideFromUtf8(path), mode);
}
