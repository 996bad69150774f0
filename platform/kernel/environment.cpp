// Environment variables: GetEnvironmentVariableW, SetEnvironmentVariableW.
//
// The program's view of its environment is kept apart from the host's: it starts as a copy of
// the host environment, and what the program sets changes only the copy. Programs it starts
// inherit the host environment, so a Windows PATH (";"-separated Windows folders) never reaches
// them.
#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>

#include "platform/kernel/text.h"

extern char** environ;

namespace platform {
namespace {

// Names compare without regard to case, as on Windows.
std::wstring FoldName(std::wstring_view name) {
  std::wstring folded(name);
  for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return folded;
}

struct Environment {
  std::mutex lock;
  std::map<std::wstring, std::wstring> variables;  // values by folded name

  Environment() {
    for (char** entry = environ; entry && *entry; ++entry) {
      std::wstring text = WideFromUtf8(*entry);
      size_t equals = text.find(L'=');
      if (equals == std::wstring::npos || equals == 0) continue;
      variables.emplace(FoldName(text.substr(0, equals)), text.substr(equals + 1));
    }
  }
};

Environment& ProgramEnvironment() {
  static Environment* environment = new Environment;  // outlives every static destructor
  return *environment;
}

bool IsValidName(LPCWSTR name) { return name && *name && !std::wcschr(name, L'='); }

}  // namespace
}  // namespace platform

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!platform::IsValidName(name)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  platform::Environment& environment = platform::ProgramEnvironment();
  std::lock_guard<std::mutex> guard(environment.lock);
  auto found = environment.variables.find(platform::FoldName(name));
  if (found == environment.variables.end()) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const std::wstring& value = found->second;
  if (!buffer || value.size() >= size) return static_cast<DWORD>(value.size() + 1);
  std::wmemcpy(buffer, value.c_str(), value.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(value.size());
}

BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  if (!platform::IsValidName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::Environment& environment = platform::ProgramEnvironment();
  std::lock_guard<std::mutex> guard(environment.lock);
  std::wstring folded = platform::FoldName(name);
  if (value) {
    environment.variables[folded] = value;
  } else {
    environment.variables.erase(folded);
  }
  return TRUE;
}
