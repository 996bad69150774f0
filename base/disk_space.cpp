/*
 * Answers drive questions about a path in two steps that the size query and the name query share:
 * the path is made absolute, then cut at its first colon. The narrow overload only converts its
 * text and hands over to the wide one.
 */
#include "base/disk_space.h"

#include <shlwapi.h>
#include <windows.h>

#include "base/text_encoding.h"

namespace {

std::wstring AbsolutePath(const std::wstring& path) {
  if (!PathIsRelativeW(path.c_str())) return path;
  wchar_t full[MAX_PATH];
  // A relative path whose absolute form does not fit in MAX_PATH characters gives empty text,
  // which has no colon, so the callers report failure or an empty name.
  return _wfullpath(full, path.c_str(), MAX_PATH) ? std::wstring(full) : std::wstring();
}

// The index of the drive's ":" in the absolute path, or npos.
size_t DriveColon(const std::wstring& absolute) {
  size_t colon = absolute.find(L':');
  return colon == 0 ? std::wstring::npos : colon;
}

}  // namespace

bool GetDiskSpace(const std::wstring& path, uint64_t& totalBytes, uint64_t& freeBytes) {
  std::wstring absolute = AbsolutePath(path);
  size_t colon = DriveColon(absolute);
  if (colon == std::wstring::npos) return false;
  std::wstring drive = absolute.substr(0, colon + 1);
  ULARGE_INTEGER freeToCaller;
  ULARGE_INTEGER total;
  if (!GetDiskFreeSpaceExW(drive.c_str(), &freeToCaller, &total, nullptr)) return false;
  totalBytes = total.QuadPart;
  freeBytes = freeToCaller.QuadPart;
  return true;
}

bool GetDiskSpace(const std::string& path, uint64_t& totalBytes, uint64_t& freeBytes) {
  std::wstring wide;
  MultiByteToWide(path, wide, kAnsiCodePage);
  return GetDiskSpace(wide, totalBytes, freeBytes);
}

std::wstring GetDriveName(const std::wstring& path) {
  std::wstring absolute = AbsolutePath(path);
  size_t colon = DriveColon(absolute);
  return colon == std::wstring::npos ? std::wstring() : absolute.substr(0, colon);
}
