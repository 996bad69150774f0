// Owns a file handle from CreateFileW and closes it when it goes, so every early return of the
// patch appliers lets go of the files it opened.
#pragma once

#include <windows.h>

#include <utility>

class FileHandle {
 public:
  FileHandle() = default;
  // Takes over `handle`; INVALID_HANDLE_VALUE (a failed open) is held as no handle.
  explicit FileHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~FileHandle() { Close(); }
  FileHandle(FileHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return handle_ != nullptr; }
  HANDLE get() const { return handle_; }

  // Closes the handle now; false when there was none or closing failed.
  bool Close() {
    if (!handle_) return false;
    return CloseHandle(std::exchange(handle_, nullptr)) != FALSE;
  }

 private:
  HANDLE handle_ = nullptr;
};
