/*
 * Finds the folder of the module this code is linked into: an address inside the code gives the
 * module, the module gives its file path, and the path is cut after its last separator. An empty
 * path fails the cut and ends as the working directory.
 */
#include "base/module_path.h"

namespace zbase {
namespace {

constexpr DWORD kLongestPath = 32768;

}  // namespace

HMODULE CurrentModuleHandle() {
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery(reinterpret_cast<LPCVOID>(&CurrentModuleHandle), &info, sizeof info)) return nullptr;
  return static_cast<HMODULE>(info.AllocationBase);
}

std::wstring GetModuleFilePath(HMODULE module) {
  // A path cut to fit the buffer would name another folder; the buffer grows until it fits.
  for (DWORD size = MAX_PATH; size <= kLongestPath; size *= 2) {
    std::wstring path(size, L'\0');
    DWORD length = GetModuleFileNameW(module, path.data(), size);
    if (length == 0) return std::wstring();
    // A return value equal to the buffer size means the path was cut, so only a smaller length
    // counts as complete. The sizes tried are 260, 520, 1040 and so on while they stay within
    // kLongestPath.
    if (length < size) {
      path.resize(length);
      return path;
    }
  }
  return std::wstring();
}

bool ExtractDirectory(const std::wstring& path, std::wstring& folder) {
  if (path.size() < 2) return false;
  size_t last = path.find_last_of(L"\\/");
  if (last == std::wstring::npos || last == 0) return false;
  folder = path.substr(0, last + 1);
  return true;
}

std::wstring GetModuleDirectory() {
  std::wstring folder;
  if (!ExtractDirectory(GetModuleFilePath(CurrentModuleHandle()), folder)) return L".\\";
  return folder;
}

}  // namespace zbase
