// Cursors: LoadCursorW, SetCursor, GetCursor, GetClassLongPtrW, SetClassLongPtrW. A system
// cursor's handle is a fixed value derived from its id, the same in every process.
#include <windows.h>

#include <atomic>
#include <memory>

#include "platform/kernel/wait.h"
#include "platform/testing/cursor.h"
#include "platform/user/desktop.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

constexpr ULONG_PTR kSystemCursorBase = 0x7f000000;

std::atomic<HCURSOR> g_current{nullptr};

struct SystemCursor {
  ULONG_PTR id;
  const wchar_t* name;
};

const SystemCursor kCursors[] = {
    {32512, L"arrow"}, {32513, L"ibeam"}, {32514, L"wait"}, {32515, L"cross"},
    {32646, L"sizeall"}, {32648, L"no"}, {32649, L"hand"}, {32651, L"help"},
};

const SystemCursor* FindSystemCursor(ULONG_PTR id) {
  for (const SystemCursor& cursor : kCursors) {
    if (cursor.id == id) return &cursor;
  }
  return nullptr;
}

}  // namespace

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  const auto id = reinterpret_cast<ULONG_PTR>(name);
  if (instance || !IS_INTRESOURCE(name) || !FindSystemCursor(id)) {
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

namespace platform::testing {

std::wstring CurrentCursorName() {
  const auto value = reinterpret_cast<ULONG_PTR>(g_current.load());
  const SystemCursor* cursor = value > kSystemCursorBase ? FindSystemCursor(value - kSystemCursorBase) : nullptr;
  return cursor ? cursor->name : L"";
}

void ResetCursor() { g_current = nullptr; }

}  // namespace platform::testing
