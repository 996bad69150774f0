/*
 * Walks and changes folder trees through the wide Windows calls; the narrow forms convert their
 * text at the edges. Listing and deletion share ForEachEntry, whose return value tells a complete
 * listing from a failed one: on anything but ERROR_NO_MORE_FILES the listing functions return -1
 * and the deletion leaves the folder standing. CreateDirectories carries on past a level that
 * fails, while MakeDirectoryTree checks each level and stops at the first that cannot be made a
 * folder.
 */
#include "base/folders.h"

#include <shlwapi.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "base/path_text.h"
#include "base/text_encoding.h"

namespace {

std::wstring Wide(const std::string& text) { return WideFromMultiByte(text, kAnsiCodePage); }

std::string Narrow(const std::wstring& text) { return MultiByteFromWide(text, kAnsiCodePage); }

bool IsDotEntry(const wchar_t* name) { return std::wstring_view(name) == L"." || std::wstring_view(name) == L".."; }

// Calls `visit` for every entry of the folder (base ends with a separator) except "." and
// "..". Returns the last error after the listing: ERROR_NO_MORE_FILES when every entry was
// seen, or the error that stopped the listing from starting.
DWORD ForEachEntry(const std::wstring& base, const std::function<void(const WIN32_FIND_DATAW&)>& visit) {
  WIN32_FIND_DATAW entry;
  HANDLE listing = FindFirstFileW((base + L"*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return GetLastError();
  do {
    if (!IsDotEntry(entry.cFileName)) visit(entry);
  } while (FindNextFileW(listing, &entry));
  // Read before FindClose, which may change the thread's last error.
  DWORD ended = GetLastError();
  FindClose(listing);
  return ended;
}

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(DWORD attributes) { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }

std::wstring AbsolutePath(const std::wstring& path) {
  if (!PathIsRelativeW(path.c_str())) return path;
  wchar_t full[MAX_PATH];
  return _wfullpath(full, path.c_str(), MAX_PATH) ? std::wstring(full) : std::wstring();
}

// "\", "X:\" and the like: deleting one would empty a whole drive.
bool IsDriveRoot(const std::wstring& path) {
  // Resolving the path first catches roots in disguise, such as "C:\a\..". A path that cannot be
  // resolved counts as a root, so the deletion is refused rather than risked.
  wchar_t* full = _wfullpath(nullptr, path.c_str(), 0);
  if (!full) return true;
  std::wstring absolute = NormalizePath(std::wstring(full), false);
  std::free(full);
  // Two characters are all a root has left, as in "C:"; "C:\a" has four and may be deleted.
  return absolute.size() <= 2;
}

void DeleteTreeBelow(const std::wstring& base) {
  DWORD ended = ForEachEntry(base, [&](const WIN32_FIND_DATAW& entry) {
    std::wstring path = base + entry.cFileName;
    // This test comes before the folder test because a link to a folder carries both attributes
    // and would otherwise be entered.
    if (IsLink(entry.dwFileAttributes)) {
      // Only the link goes; the tree never reaches through it.
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(path.c_str());
      } else {
        DeleteFileW(path.c_str());
      }
    } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      DeleteTreeBelow(path + L"\\");
    } else if (SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL)) {
      DeleteFileW(path.c_str());
    }
  });
  // The listing's handle is closed by now, so it does not keep the folder in use. RemoveDirectoryW
  // removes only an empty folder, so one that still holds an undeletable entry stays, and so do
  // its parents.
  if (ended == ERROR_NO_MORE_FILES) RemoveDirectoryW(base.c_str());
}

}  // namespace

int32_t ListFilesRecursive(const std::string& folder, std::vector<std::string>& files,
                           std::vector<std::string> skip) {
  const std::string base = NormalizePath(folder, true);
  // Subfolders wait here until the listing has ended, which puts the folder's own files first and
  // keeps no search handle open during the recursion.
  std::vector<std::string> subfolders;
  DWORD ended = ForEachEntry(Wide(base), [&](const WIN32_FIND_DATAW& entry) {
    std::string name = Narrow(entry.cFileName);
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      files.push_back(base + name);
    } else if (!IsLink(entry.dwFileAttributes) && std::find(skip.begin(), skip.end(), name) == skip.end()) {
      subfolders.push_back(base + name);
    }
  });
  if (ended != ERROR_NO_MORE_FILES) return -1;
  // The result is dropped on purpose of the count below: a subfolder that cannot be listed adds
  // nothing and does not fail the whole call.
  for (const std::string& subfolder : subfolders) ListFilesRecursive(subfolder, files, skip);
  return static_cast<int32_t>(files.size());
}

int32_t ListSubdirectories(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DWORD ended = ForEachEntry(Wide(NormalizePath(folder, true)), [&](const WIN32_FIND_DATAW& entry) {
    // Links to folders are named here too, unlike in ListFilesRecursive, which passes over them.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.push_back(Narrow(entry.cFileName));
  });
  if (ended != ERROR_NO_MORE_FILES) return -1;
  return static_cast<int32_t>(names.size());
}

bool CreateDirectories(const std::wstring& path) {
  if (path.empty()) return false;
  const std::wstring work = NormalizePath(path, true);
  // Each level runs up to and including its separator: "a\b\" creates "a\" and then "a\b\".
  // Starting at 1 passes over a separator that opens the path.
  for (size_t separator = work.find(L'\\', 1); separator != std::wstring::npos;
       separator = work.find(L'\\', separator + 1)) {
    std::wstring level = work.substr(0, separator + 1);
    if (level == L".\\") continue;
    CreateDirectoryW(level.c_str(), nullptr);
  }
  return true;
}

bool CreateDirectories(const std::string& path) { return CreateDirectories(Wide(path)); }

void DeleteDirectoryTree(const std::wstring& path) {
  if (path.empty() || IsDriveRoot(NormalizePath(path, true))) return;
  const std::wstring folder = NormalizePath(path, false);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  // DeleteTreeBelow tests only the entries it lists, so the top folder needs its own link test;
  // without it the contents of the link's target would be deleted.
  if (attributes != INVALID_FILE_ATTRIBUTES && IsLink(attributes)) {
    RemoveDirectoryW(folder.c_str());  // a link to a folder: the link goes, its target stays
    return;
  }
  DeleteTreeBelow(NormalizePath(path, true));
}

void DeleteDirectoryTree(const std::string& path) { DeleteDirectoryTree(Wide(path)); }

bool IsDirectory(const std::wstring& path) {
  std::wstring absolute = AbsolutePath(path);
  return !absolute.empty() && PathIsDirectoryW(absolute.c_str());
}

bool IsDirectory(const std::string& path) { return IsDirectory(Wide(path)); }

namespace zbase {

bool MakeDirectoryTree(const wchar_t* path) {
  if (!path) return false;
  if (IsFolder(GetFileAttributesW(path))) return true;
  std::vector<std::wstring> parts;
  SplitPathComponents(path, parts);
  if (parts.empty()) return false;
  std::wstring level;
  for (const std::wstring& part : parts) {
    level += part;
    if (IsFolder(GetFileAttributesW(level.c_str()))) continue;
    if (CreateDirectoryW(level.c_str(), nullptr)) continue;
    // Another thread or process may create the level between the test and the creation; that is a
    // success only when what stands there is a folder.
    if (GetLastError() != ERROR_ALREADY_EXISTS || !IsFolder(GetFileAttributesW(level.c_str()))) return false;
  }
  return true;
}

}  // namespace zbase
