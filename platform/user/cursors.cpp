// The system cursors: LoadCursorW, SetCursor, GetCursor, and where the mouse is: GetCursorPos,
// GetDoubleClickTime. A cursor handle points at one of the static records below; the
// headless desktop only remembers which one is set.
#include <windows.h>

#include <atomic>

#include "platform/testing/cursor.h"
#include "platform/user/input_state.h"

namespace {

struct SystemCursor {
  ULONG_PTR id;
  const wchar_t* name;
};

const SystemCursor kCursors[] = {
    {32512, L"arrow"},   {32513, L"ibeam"},   {32514, L"wait"},   {32642, L"sizenwse"},
    {32643, L"sizenesw"}, {32644, L"sizewe"}, {32645, L"sizens"}, {32646, L"sizeall"},
    {32649, L"hand"},
};

// The desktop has one cursor; Windows keeps it per input queue, which here is the same thing
// for the one UI thread that sets it.
std::atomic<const SystemCursor*> g_current{nullptr};

HCURSOR ToHandle(const SystemCursor* cursor) {
  return reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(cursor));
}

}  // namespace

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR cursorName) {
  ULONG_PTR id = reinterpret_cast<ULONG_PTR>(cursorName);
  if (!instance && id <= 0xFFFF) {
    for (const SystemCursor& cursor : kCursors) {
      if (cursor.id == id) return ToHandle(&cursor);
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  const SystemCursor* next = nullptr;
  for (const SystemCursor& known : kCursors) {
    if (ToHandle(&known) == cursor) next = &known;
  }
  return ToHandle(g_current.exchange(next));
}

HCURSOR WINAPI GetCursor() { return ToHandle(g_current.load()); }

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  platform::KernelLock lock = platform::LockKernel();
  *point = platform::user::Input().cursor;
  return TRUE;
}

UINT WINAPI GetDoubleClickTime() { return 500; }

namespace platform::testing {

std::wstring CurrentCursorName() {
  const SystemCursor* cursor = g_current.load();
  return cursor ? cursor->name : L"";
}

void ResetCursor() { g_current = nullptr; }

}  // namespace platform::testing
