// Test control of what the machine's system modules have: functions that a Windows version
// lacks are not found by GetProcAddress, and the desktop behaves as that Windows does (no
// pointer messages without GetPointerType, as on Windows 7).
#pragma once

#include <string>
#include <vector>

namespace platform::testing {

struct SystemFunctionName {
  std::string module;    // "user32.dll"
  std::string function;  // "GetPointerType"; "*" takes the whole module away (LoadLibraryW fails)
};

// While it lives, the functions are missing (in every process of the session). Scopes nest;
// each restores what was there before.
class ScopedMissingFunctions {
 public:
  explicit ScopedMissingFunctions(std::vector<SystemFunctionName> missing);
  ~ScopedMissingFunctions();

  ScopedMissingFunctions(const ScopedMissingFunctions&) = delete;
  ScopedMissingFunctions& operator=(const ScopedMissingFunctions&) = delete;

 private:
  std::vector<std::string> previous_;
};

}  // namespace platform::testing
