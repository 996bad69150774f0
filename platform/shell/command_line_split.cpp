// Splitting a command line into arguments: CommandLineToArgvW.
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The program path: up to the next quote when it begins with one, else up to the first blank.
const wchar_t* ReadProgramPath(const wchar_t* at, std::wstring& path) {
  if (*at == L'"') {
    ++at;
    while (*at && *at != L'"') path.push_back(*at++);
    if (*at == L'"') ++at;
    return at;
  }
  while (*at && !IsBlank(*at)) path.push_back(*at++);
  return at;
}

// One argument from `at`, which is not a blank; returns where it ended.
const wchar_t* ReadArgument(const wchar_t* at, std::wstring& argument) {
  bool quoted = false;
  while (*at && (quoted || !IsBlank(*at))) {
    if (*at == L'\\') {
      size_t backslashes = 0;
      while (*at == L'\\') {
        ++backslashes;
        ++at;
      }
      if (*at != L'"') {
        argument.append(backslashes, L'\\');
        continue;
      }
      argument.append(backslashes / 2, L'\\');
      if (backslashes % 2) {
        argument.push_back(L'"');
        ++at;
      }
      continue;  // an unescaped quote is read as one below
    }
    if (*at == L'"') {
      if (quoted && at[1] == L'"') {
        argument.push_back(L'"');
        at += 2;
        continue;
      }
      quoted = !quoted;
      ++at;
      continue;
    }
    argument.push_back(*at++);
  }
  return at;
}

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
  std::vector<std::wstring> arguments;
  if (!*commandLine) {
    arguments.push_back(ExecutablePath());
  } else {
    std::wstring program;
    const wchar_t* at = ReadProgramPath(commandLine, program);
    arguments.push_back(std::move(program));
    for (;;) {
      while (IsBlank(*at)) ++at;
      if (!*at) break;
      std::wstring argument;
      at = ReadArgument(at, argument);
      arguments.push_back(std::move(argument));
    }
  }
  LPWSTR* block = PackArguments(arguments);
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  *count = static_cast<int>(arguments.size());
  return block;
}
