/*
 * Wraps the wide Win32 file calls for code that keeps narrow paths: each path is widened just
 * before the call. Results come back as plain values, and a failed delete goes unreported.
 */
#include "launcher/download/local_file.h"

#include <windows.h>

#include "base/folders.h"
#include "base/path_text.h"
#include "base/text_encoding.h"
#include "base/file_handle.h"

std::wstring WidePath(const std::string& path) {
  std::wstring wide;
  MultiByteToWide(path, wide, kAnsiCodePage);
  return wide;
}

int64_t LocalFileSize(const std::string& path) {
  // Sharing write access lets the size be read while a download still has the file open for
  // writing.
  FileHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  if (!file.valid() || !GetFileSizeEx(file.get(), &size)) return -1;
  return size.QuadPart;
}

void DeleteLocalFile(const std::string& path) { DeleteFileW(WidePath(path).c_str()); }

// Any failed move leads to the copy, not just one across volumes. The source is deleted only after
// the copy succeeded, and true is returned even if that delete fails.
bool MoveLocalFile(const std::string& from, const std::string& to) {
  const std::wstring source = WidePath(from);
  const std::wstring target = WidePath(to);
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) return false;
  DeleteFileW(source.c_str());
  return true;
}

void CreateParentFolder(const std::string& path) {
  std::string folder;
  std::string name;
  if (SplitPath(path, folder, name) && !IsDirectory(folder)) CreateDirectories(folder);
}

// Call this straight after the failed open: another system call in between may replace the
// thread's last error.
std::string OpenFailureText(const std::string& path) {
  return "open:(" + path + ") failed,errno:" + std::to_string(GetLastError());
}
