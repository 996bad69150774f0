#include "base/file_replace.h"

#include <windows.h>

namespace {

// Beside the target, under a name no file of the launcher or the game uses.
constexpr const wchar_t* kCopySuffix = L".launcher_copy";

// Deletes what a failed step left behind, keeping the step's error.
bool FailAndRemove(const std::wstring& copy, DWORD error) {
  DeleteFileW(copy.c_str());
  SetLastError(error);
  return false;
}

}  // namespace

bool CopyFileIntoPlace(const std::wstring& source, const std::wstring& target, const CopyCheck& check) {
  const std::wstring copy = target + kCopySuffix;
  if (!CopyFileW(source.c_str(), copy.c_str(), FALSE)) return FailAndRemove(copy, GetLastError());
  if (check && !check(copy)) return FailAndRemove(copy, ERROR_INVALID_DATA);
  if (!MoveFileExW(copy.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return FailAndRemove(copy, GetLastError());
  return true;
}

bool MoveFileIntoPlace(const std::wstring& source, const std::wstring& target, const CopyCheck& check) {
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  if (!CopyFileIntoPlace(source, target, check)) return false;
  DeleteFileW(source.c_str());
  return true;
}
