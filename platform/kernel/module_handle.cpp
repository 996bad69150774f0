// GetModuleHandleW. The stand-in is linked into the executable and loads no modules of its
// own, so only the executable has a handle.
#include <windows.h>

#include "platform/entry/entry.h"

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return platform::ProcessInstance();
}
