// LoadLibraryW, GetProcAddress, FreeLibrary and the system modules behind them.
#include "platform/kernel/system_modules.h"

#include <cwctype>

#include "platform/text/text_services.h"
#include "platform/user/user32_functions.h"

namespace platform {
namespace {

struct SystemModule {
  const wchar_t* name;  // lower case, without ".dll"
  uintptr_t handle;     // where Windows would have mapped it
  // Called at each lookup, so kModules holds no function list itself, only the way to get one.
  std::span<const SystemFunction> (*functions)();
};

const SystemModule kModules[] = {
    {L"user32", 0x7FFB0000, &user::User32Functions},
    {L"msftedit", 0x7FFA0000, &text::MsftEditFunctions},
};

// Folds to lower case and cuts one trailing ".dll", so "User32.DLL" and "user32" both give
// "user32". Folder parts are not cut.
std::wstring BaseName(std::wstring_view fileName) {
  std::wstring name;
  for (wchar_t c : fileName) name.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))));
  // The size test leaves a bare ".dll" as it is instead of turning it into an empty name.
  if (name.size() > 4 && name.ends_with(L".dll")) name.resize(name.size() - 4);
  return name;
}

// Compares handle values and never reads through them, so a null or foreign handle simply gives
// nullptr.
const SystemModule* FindModule(HMODULE module) {
  for (const SystemModule& candidate : kModules) {
    if (reinterpret_cast<HMODULE>(candidate.handle) == module) return &candidate;
  }
  return nullptr;
}

}  // namespace

HMODULE SystemModuleHandle(std::wstring_view fileName) {
  std::wstring name = BaseName(fileName);
  for (const SystemModule& module : kModules) {
    if (name != module.name) continue;
    // A test that takes "*" away takes the whole module off the machine.
    if (SystemFunctionHidden(std::string(name.begin(), name.end()) + ".dll", "*")) return nullptr;
    return reinterpret_cast<HMODULE>(module.handle);
  }
  return nullptr;
}

bool IsSystemModule(HMODULE module) { return FindModule(module) != nullptr; }

// Function names must match exactly, with case, unlike the module names above.
FARPROC FindSystemFunction(HMODULE module, std::string_view name) {
  const SystemModule* found = FindModule(module);
  if (!found) return nullptr;
  std::wstring wideModule(found->name);
  std::string moduleName(wideModule.begin(), wideModule.end());
  for (const SystemFunction& function : found->functions()) {
    if (name != function.name) continue;
    // A hidden function looks the same as one the module never had, so GetProcAddress reports
    // ERROR_PROC_NOT_FOUND for both.
    return SystemFunctionHidden(moduleName + ".dll", name) ? nullptr : function.address;
  }
  return nullptr;
}

}  // namespace platform

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) {
  HMODULE module = fileName ? platform::SystemModuleHandle(fileName) : nullptr;
  if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  if (!platform::IsSystemModule(module)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // IS_INTRESOURCE holds for values that fit in 16 bits, which is how callers pass an ordinal.
  // Such a value points at no text and must not become a string_view, so ordinal 5 ends as
  // ERROR_PROC_NOT_FOUND.
  FARPROC function = procName && !IS_INTRESOURCE(procName)
                         ? platform::FindSystemFunction(module, procName)
                         : nullptr;
  if (!function) SetLastError(ERROR_PROC_NOT_FOUND);
  return function;
}

// Checks the handle and changes nothing: no load count is kept, so a handle stays usable however
// often it is freed.
BOOL WINAPI FreeLibrary(HMODULE module) {
  if (!platform::IsSystemModule(module)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  return TRUE;  // system modules stay loaded
}
