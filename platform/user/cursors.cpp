// Cursors: LoadCursorW, SetCursor, GetCursor, GetClassLongPtrW, SetClassLongPtrW. A system
// cursor's handle is a fixed value derived from its id, the same in every process.
#include <windows.h>

#include <atomic>
#include <memory>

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

// The class of the window, for a class value of that index; null, with the error set,
// otherwise. Under the kernel lock.
static std::shared_ptr<user::WindowClass> ClassValueOwner(HWND window, int index) {
  auto record = user::FindWindowRecord(window);
  if (!record) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (index != GCLP_HCURSOR) {
    SetLastError(ERROR_INVALID_INDEX);
    return nullptr;
  }
  return record->windowClass;
}

ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index) {
  KernelLock lock = LockKernel();
  auto windowClass = ClassValueOwner(window, index);
  return windowClass ? reinterpret_cast<ULONG_PTR>(windowClass->cursor) : 0;
}

ULONG_PTR WINAPI SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
  KernelLock lock = LockKernel();
  auto windowClass = ClassValueOwner(window, index);
  if (!windowClass) return 0;
  HCURSOR previous = windowClass->cursor;
  windowClass->cursor = reinterpret_cast<HCURSOR>(value);
  return reinterpret_cast<ULONG_PTR>(previous);
}
