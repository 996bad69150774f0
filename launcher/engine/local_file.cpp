/*
 * Measures and deletes files named by narrow paths, which are widened for the system calls, and
 * passes an open handle between ScopedFile objects so that one owner closes it.
 */
#include "launcher/engine/local_file.h"

#include "base/folders.h"
#include "base/path_text.h"
#include "base/text_encoding.h"

std::wstring WidePath(const std::string& path) {
  std::wstring wide;
  MultiByteToWide(path, wide, kAnsiCodePage);
  return wide;
}

bool LocalFileExists(const std::string& path) { return LocalFileSize(path) >= 0; }

// A missing file, a folder or a file held open without sharing gives -1, so LocalFileExists calls
// it absent; an empty file gives 0 and exists.
int64_t LocalFileSize(const std::string& path) {
  ScopedFile file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  if (!file.valid() || !GetFileSizeEx(file.get(), &size)) return -1;
  return size.QuadPart;
}

void DeleteLocalFile(const std::string& path) { DeleteFileW(WidePath(path).c_str()); }

void CreateParentFolder(const std::string& path) {
  std::string folder;
  std::string name;
  if (SplitPath(path, folder, name) && !IsDirectory(folder)) CreateDirectories(folder);
}

// Call this directly after the failed open, since another system call may replace the error code.
std::string OpenFailureText(const std::string& path) {
  return "open:(" + path + ") failed,errno:" + std::to_string(GetLastError());
}

ScopedFile& ScopedFile::operator=(ScopedFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = INVALID_HANDLE_VALUE;
  }
  return *this;
}

void ScopedFile::Close() {
  if (valid()) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}
