// Folder listing: FindFirstFileW, FindNextFileW, FindClose. The listing is taken whole when
// it starts and comes back in the order NTFS gives: "." and ".." first (except at a drive's
// root), then the names ordered without regard to case.
#include <dirent.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/kernel/file_info.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

namespace platform {
namespace {

struct FoundEntry {
  std::wstring name;
  HostEntry info;
};

// Holds the sorted entries and a position that only moves forward; going back means starting a new
// listing.
class FindObject : public KernelObject {
 public:
  explicit FindObject(std::vector<FoundEntry> entries) : entries_(std::move(entries)) {}
  bool Next(WIN32_FIND_DATAW* data);

 private:
  std::vector<FoundEntry> entries_;
  size_t next_ = 0;
};

void FillFindData(const FoundEntry& entry, WIN32_FIND_DATAW* data) {
  *data = WIN32_FIND_DATAW{};
  data->dwFileAttributes = entry.info.attributes;
  data->ftCreationTime = entry.info.created;
  data->ftLastAccessTime = entry.info.accessed;
  data->ftLastWriteTime = entry.info.written;
  data->nFileSizeHigh = static_cast<DWORD>(entry.info.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(entry.info.size);
  // One place is left for the terminating zero, which the clearing above has already put there; a
  // longer name is cut.
  size_t length = std::min(entry.name.size(), size_t{MAX_PATH - 1});
  std::copy_n(entry.name.begin(), length, data->cFileName);
}

// At the end data is left untouched, and further calls keep returning false.
bool FindObject::Next(WIN32_FIND_DATAW* data) {
  if (next_ >= entries_.size()) return false;
  FillFindData(entries_[next_++], data);
  return true;
}

// '*' matches any run, '?' any one character; letters match without regard to case. "*.*"
// matches every name, dotted or not, as it does on Windows.
bool MatchesPattern(std::wstring_view name, std::wstring_view pattern) {
  if (pattern == L"*.*") return true;
  // starP and starN remember the last '*' and where its run ends. On a mismatch that run grows by
  // one character and matching resumes after the star. With "abcbd" and "a*bd" the run is first
  // empty, fails at 'c', then grows to "bc", after which "bd" fits. Earlier stars need no second
  // try, since the last one can take up whatever they would.
  size_t n = 0, p = 0, starP = std::wstring_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == L'?' || std::towupper(pattern[p]) == std::towupper(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::wstring_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // The name is used up, so only stars may remain: "ab" does not match "ab*c", because 'c' is left
  // over.
  return p == pattern.size();
}

// Names that differ only in case compare as equal, and std::sort leaves their order among
// themselves open.
bool NtfsOrder(const FoundEntry& a, const FoundEntry& b) {
  auto upper = [](wchar_t c) { return std::towupper(c); };
  return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                      [&](wchar_t x, wchar_t y) { return upper(x) < upper(y); });
}

// The folder is judged by its Windows spelling: once surplus backslashes are trimmed, a root has
// exactly three characters, as in "C:\".
bool IsDriveRoot(const std::string& hostFolder) {
  std::wstring windows = WindowsPathFromHost(hostFolder);
  while (windows.size() > 3 && windows.back() == L'\\') windows.pop_back();
  return windows.size() == 3 && windows[1] == L':';
}

HANDLE FailFind(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace
}  // namespace platform

// Splits the query at its last separator into a folder and a pattern, gathers and sorts the
// matches, and keeps them in a FindObject for FindNextFileW. Finding no match is a failure, so a
// handle never stands for an empty listing.
HANDLE WINAPI FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
  using namespace platform;
  if (!fileName || !*fileName || !findData) return FailFind(ERROR_PATH_NOT_FOUND);
  std::wstring_view query = fileName;
  size_t separator = query.find_last_of(L"\\/");
  // The separator stays with the folder: "C:\*.txt" must give "C:\", since "C:" alone would mean
  // the current folder of that drive.
  std::wstring folder = separator == std::wstring_view::npos ? L"." : std::wstring(query.substr(0, separator + 1));
  std::wstring pattern(separator == std::wstring_view::npos ? query : query.substr(separator + 1));
  // A query that ends in a separator, such as "C:\dir\", names no entry.
  if (pattern.empty()) return FailFind(ERROR_FILE_NOT_FOUND);
  std::string hostFolder = HostPathFromWindows(folder);

  DIR* listing = opendir(hostFolder.c_str());
  if (!listing) return FailFind(errno == ENOTDIR ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
  std::vector<FoundEntry> entries;
  // The dot entries are sorted apart, because a name such as "!a" would otherwise come before
  // them.
  std::vector<FoundEntry> dots;
  const bool listDots = !IsDriveRoot(hostFolder);
  if (hostFolder.back() != '/') hostFolder += '/';
  while (dirent* item = readdir(listing)) {
    std::string hostName = item->d_name;
    bool isDot = hostName == "." || hostName == "..";
    if (isDot && !listDots) continue;
    FoundEntry entry{WideFromUtf8(hostName), {}};
    if (!MatchesPattern(entry.name, pattern)) continue;
    if (!DescribeHostEntry(hostFolder + hostName, &entry.info)) continue;  // gone meanwhile
    (isDot ? dots : entries).push_back(std::move(entry));
  }
  closedir(listing);
  std::sort(dots.begin(), dots.end(), NtfsOrder);
  std::sort(entries.begin(), entries.end(), NtfsOrder);
  entries.insert(entries.begin(), dots.begin(), dots.end());
  if (entries.empty()) return FailFind(ERROR_FILE_NOT_FOUND);

  auto object = std::make_shared<FindObject>(std::move(entries));
  // This uses up the first entry, so FindNextFileW starts with the second; it cannot fail, as the
  // list is not empty here.
  object->Next(findData);
  SetLastError(ERROR_SUCCESS);
  return AddHandle(object);
}

BOOL WINAPI FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData) {
  auto object = platform::LookUpHandleAs<platform::FindObject>(findFile);
  if (!object) return platform::FailWith(ERROR_INVALID_HANDLE);
  if (!object->Next(findData)) return platform::FailWith(ERROR_NO_MORE_FILES);
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE findFile) {
  // The kind of the handle is checked before removal, so a handle to something other than a
  // listing is refused and stays open.
  if (!platform::LookUpHandleAs<platform::FindObject>(findFile)) return platform::FailWith(ERROR_INVALID_HANDLE);
  platform::RemoveHandle(findFile);
  return TRUE;
}
