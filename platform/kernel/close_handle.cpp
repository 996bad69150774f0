// CloseHandle for the handles this layer's file API gives out. The generic handle functions
// provide the full definition; this one is weak so that theirs takes its place.
#include <windows.h>

#include "platform/kernel/handles.h"

__attribute__((weak)) BOOL WINAPI CloseHandle(HANDLE object) {
  if (platform::RemoveHandle(object)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}
