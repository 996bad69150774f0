// The local files of downloads, named by narrow paths in the ANSI code page, and an owner for
// an open file handle.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

std::wstring WidePath(const std::string& path);

// Tested as the system tests existence: the file opens for reading.
bool LocalFileExists(const std::string& path);
// The file's size, or -1 when it cannot be opened.
int64_t LocalFileSize(const std::string& path);
// Deletes the file when it exists.
void DeleteLocalFile(const std::string& path);
// Creates the folder part of the path when it is not a folder yet.
void CreateParentFolder(const std::string& path);
// What a download reports when its local file cannot be opened, with GetLastError's code.
std::string OpenFailureText(const std::string& path);

// Owns an open file handle; closes it when released or destroyed.
class ScopedFile {
 public:
  ScopedFile() = default;
  explicit ScopedFile(HANDLE handle) : handle_(handle) {}
  ~ScopedFile() { Close(); }
  ScopedFile(ScopedFile&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
  ScopedFile& operator=(ScopedFile&& other) noexcept;
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  void Close();

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};
