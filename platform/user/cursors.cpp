// Cursors: LoadCursorW, SetCursor, GetCursor, GetClassLongPtrW, SetClassLongPtrW. A system
// cursor's handle is a fixed value derived from its id, the same in every process.
#include <windows.h>

#include <atomic>

#include "platform/kernel/wait.h"
#include "platform/user/desktop.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

constexpr ULONG_PTR kSystemCursorBase = 0x7f000000;

std::atomic<HCURSOR> g_current{nullptr};

bool IsSystemCursorId(ULONG_PTR id) {
  switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32646: case 32648: case 32649: case 32651:
      return true;
    default:
      return false;
  }
}

}  // namespace

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  const auto id = reinterpret_cast<ULONG_PTR>(name);
  if (instance || !IS_INTRESOURCE(name) || !IsSystemCursorId(id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(kSystemCursorBase + id);
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) { return g_current.exchange(cursor); }

HCURSOR WINAPI GetCursor() { return g_current.load(); }

ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (index != GCLP_HCURSOR) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return reinterpret_cast<ULONG_PTR>(record->windowClass->cursor);
}

ULONG_PTR WINAPI SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (index != GCLP_HCURSOR) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  HCURSOR previous = record->windowClass->cursor;
  record->windowClass->cursor = reinterpret_cast<HCURSOR>(value);
  return reinterpret_cast<ULONG_PTR>(previous);
}
