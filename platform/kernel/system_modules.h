// The system modules the stand-in stands for, and the functions GetProcAddress finds in
// them. Each family of the layer lists its module's functions (e.g. user32's in
// platform/user/user32_functions.cpp); a test hides some as an older Windows lacks them.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

namespace platform {

struct SystemFunction {
  const char* name;
  FARPROC address;
};

// The module's handle, by file name without regard to case, ".dll" optional; null for a
// module the stand-in does not have.
HMODULE SystemModuleHandle(std::wstring_view fileName);
// Whether the handle is one SystemModuleHandle gives.
bool IsSystemModule(HMODULE module);
// The function of the module, null when it has none or a test hid it.
FARPROC FindSystemFunction(HMODULE module, std::string_view name);

// Whether a test took the function away from the machine (machine_overrides.h).
bool SystemFunctionHidden(std::string_view moduleName, std::string_view functionName);

// Casts a function to FARPROC for a table.
template <class Function>
FARPROC AsFarProc(Function* function) {
  // Through the one function type every function converts to without a warning.
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

}  // namespace platform
