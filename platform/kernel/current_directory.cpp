// The current directory: GetCurrentDirectoryW, SetCurrentDirectoryW. The host's own current
// directory is the one, so relative paths of every call resolve against it.
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <cwchar>

#include "platform/kernel/full_path.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/paths.h"

DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  std::wstring current = platform::CurrentWindowsDirectory();
  // A drive's root keeps its separator ("Z:\"); any other folder is given without one.
  if (current.size() > 3 && current.back() == L'\\') current.pop_back();
  if (!buffer || current.size() >= size) return static_cast<DWORD>(current.size() + 1);
  std::wmemcpy(buffer, current.c_str(), current.size() + 1);
  return static_cast<DWORD>(current.size());
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path) {
  if (!path || !*path) return platform::FailWith(ERROR_INVALID_PARAMETER);
  const std::string host = platform::HostPathFromWindows(path);
  if (chdir(host.c_str()) == 0) return TRUE;
  if (errno == ENOENT) return platform::FailWith(platform::MissingPathError(host));
  if (errno == ENOTDIR) return platform::FailWith(ERROR_DIRECTORY);
  return platform::FailWithErrno();
}
