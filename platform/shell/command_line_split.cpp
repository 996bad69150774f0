// Splitting a command line into arguments: CommandLineToArgvW.
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/command_line.h"

namespace {

// GetModuleFileNameW returns the buffer's size when the path is cut, so a length below it means
// the whole path arrived. Otherwise the buffer doubles, from 260 characters to 520 and so on, and
// the call is made again.
std::wstring ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The arguments as one block: the pointer array (with a null after the last) and the texts.
LPWSTR* PackArguments(const std::vector<std::wstring>& arguments) {
  // The closing nulls count too: for "a" and "bc" the block holds three pointers, then 2 + 3
  // characters. One allocation lets the caller free all of it with one call.
  const size_t pointers = (arguments.size() + 1) * sizeof(LPWSTR);
  size_t bytes = pointers;
  for (const std::wstring& argument : arguments) bytes += (argument.size() + 1) * sizeof(WCHAR);
  auto* block = static_cast<unsigned char*>(std::malloc(bytes));
  if (!block) return nullptr;
  auto** array = reinterpret_cast<LPWSTR*>(block);
  auto* text = reinterpret_cast<WCHAR*>(block + pointers);
  for (size_t i = 0; i < arguments.size(); ++i) {
    array[i] = text;
    std::memcpy(text, arguments[i].c_str(), (arguments[i].size() + 1) * sizeof(WCHAR));
    text += arguments[i].size() + 1;
  }
  array[arguments.size()] = nullptr;
  return array;
}

}  // namespace

LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR commandLine, int* count) {
  if (!count || !commandLine) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::wstring> arguments = platform::SplitCommandLine(commandLine);
  // When the split gives nothing, the result is the program's own path, as Windows answers an
  // empty command line.
  if (arguments.empty()) arguments.push_back(ExecutablePath());
  LPWSTR* block = PackArguments(arguments);
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  *count = static_cast<int>(arguments.size());
  return block;
}
