/*
 * Turns Windows paths into absolute ones by working on the text, without asking whether the target
 * exists. FullWindowsPath unifies the slashes, takes the root from the path or from the current
 * directory, and lets FoldParts resolve "." and "..". _wfullpath and _fullpath deliver the result
 * in the caller's buffer or in new heap memory. Joining a relative path relies on the current
 * directory starting with a three-character root such as "Z:\".
 */
#include "platform/kernel/full_path.h"

#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

namespace platform {
namespace {

bool HasDrive(std::wstring_view path) { return path.size() >= 2 && path[1] == L':'; }

// Folds the parts after the root ("X:\" or "\\server\share\").
std::wstring FoldParts(std::wstring_view root, std::wstring_view rest) {
  std::vector<std::wstring_view> parts;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(L'\\', start);
    if (end == std::wstring_view::npos) end = rest.size();
    std::wstring_view part = rest.substr(start, end - start);
    if (part == L"..") {
      // A ".." at the root has nothing to remove and is dropped: "C:\..\a" becomes "C:\a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::wstring out(root);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += L'\\';
    out += parts[i];
  }
  // A closing backslash is kept, except when no parts remain, because the root already ends in
  // one.
  bool trailing = !rest.empty() && rest.back() == L'\\' && !parts.empty();
  if (trailing) out += L'\\';
  return out;
}

}  // namespace

std::wstring CurrentWindowsDirectory() {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return L"Z:\\";
  return WindowsPathFromHost(cwd);
}

std::wstring FullWindowsPath(std::wstring_view input) {
  std::wstring path(input);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  if (path.rfind(L"\\\\", 0) == 0) return path;  // a UNC path is left as it is
  std::wstring current = CurrentWindowsDirectory();
  if (path.empty()) return current;
  if (HasDrive(path)) {
    std::wstring drive = path.substr(0, 2);
    std::wstring rest = path.substr(2);
    // "C:a" is relative to a folder on its drive, and only the current drive's folder is known.
    // From "C:\work", "C:a" gives "C:\work\a" but "D:a" gives "D:\a".
    bool driveRelative = rest.empty() || rest[0] != L'\\';
    if (driveRelative && HasDrive(current) && towupper(current[0]) == towupper(drive[0])) {
      return FoldParts(drive + L"\\", current.substr(3) + L"\\" + rest);
    }
    return FoldParts(drive + L"\\", rest);
  }
  if (!path.empty() && path[0] == L'\\') return FoldParts(current.substr(0, 2) + L"\\", path);
  return FoldParts(current.substr(0, 3), current.substr(3) + L"\\" + path);
}

}  // namespace platform

wchar_t* _wfullpath(wchar_t* absolutePath, const wchar_t* relativePath, size_t maxLength) {
  std::wstring full = platform::FullWindowsPath(relativePath ? relativePath : L"");
  // Without a buffer maxLength is ignored, and the caller must free the result.
  if (!absolutePath) {
    auto* allocated = static_cast<wchar_t*>(std::malloc((full.size() + 1) * sizeof(wchar_t)));
    if (!allocated) return nullptr;
    std::wmemcpy(allocated, full.c_str(), full.size() + 1);
    return allocated;
  }
  if (full.size() + 1 > maxLength) {
    errno = ERANGE;
    return nullptr;
  }
  std::wmemcpy(absolutePath, full.c_str(), full.size() + 1);
  return absolutePath;
}

char* _fullpath(char* absolutePath, const char* relativePath, size_t maxLength) {
  std::string full = platform::Utf8FromWide(platform::FullWindowsPath(platform::WideFromUtf8(relativePath ? relativePath : "")));
  if (!absolutePath) return strdup(full.c_str());
  // The length is counted in UTF-8 bytes plus the terminator, so "é" takes two places here but one
  // in _wfullpath.
  if (full.size() + 1 > maxLength) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(absolutePath, full.c_str(), full.size() + 1);
  return absolutePath;
}
