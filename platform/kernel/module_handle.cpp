// GetModuleHandleW. The stand-in is linked into the executable and loads no modules of its
// own: the executable and the system modules it stands for have handles.
#include <windows.h>

#include "platform/entry/entry.h"
#include "platform/kernel/system_modules.h"

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName) return platform::ProcessInstance();
  HMODULE module = platform::SystemModuleHandle(moduleName);
  if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}
