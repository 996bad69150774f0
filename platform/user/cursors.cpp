// Cursors: LoadCursorW, SetCursor, GetCursor, and where the mouse is: GetCursorPos,
// GetDoubleClickTime. A system cursor's handle is a fixed value derived from its id, the same
// in every process; the headless desktop only remembers which one is set.
#include <windows.h>

#include <atomic>

#include "platform/display/presenter.h"
#include "platform/kernel/wait.h"
#include "platform/testing/cursor.h"
#include "platform/user/input_state.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

// A handle is this base plus the cursor's id: the arrow's id 32512 is 0x7F00, so its handle is
// 0x7F007F00. CurrentCursorName subtracts the base to get the id back.
constexpr ULONG_PTR kSystemCursorBase = 0x7f000000;

// Atomic, so SetCursor and GetCursor work from different threads without the kernel lock.
std::atomic<HCURSOR> g_current{nullptr};

struct SystemCursor {
  ULONG_PTR id;
  const wchar_t* name;
};

const SystemCursor kCursors[] = {
    {32512, L"arrow"},    {32513, L"ibeam"},  {32514, L"wait"},   {32515, L"cross"},
    {32642, L"sizenwse"}, {32643, L"sizenesw"}, {32644, L"sizewe"}, {32645, L"sizens"},
    {32646, L"sizeall"},  {32648, L"no"},     {32649, L"hand"},   {32651, L"help"},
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
  // With no instance, the name must be an integer id that kCursors lists. A string name or a
  // module's own resource fails here.
  if (instance || !IS_INTRESOURCE(name) || !FindSystemCursor(id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(kSystemCursorBase + id);
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  // The exchange hands each caller exactly the handle it replaced, even when two threads set
  // cursors at once. Setting the same cursor again does not notify the presenter.
  HCURSOR previous = g_current.exchange(cursor);
  if (previous != cursor) platform::display::NoteCursorChanged();
  return previous;
}

HCURSOR WINAPI GetCursor() { return g_current.load(); }

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  // The lock keeps x and y from the same update of the input state.
  KernelLock lock = LockKernel();
  *point = user::Input().cursor;
  return TRUE;
}

UINT WINAPI GetDoubleClickTime() { return 500; }

namespace platform::testing {

std::wstring CurrentCursorName() {
  const auto value = reinterpret_cast<ULONG_PTR>(g_current.load());
  // The comparison comes first because the subtraction is unsigned: a null cursor would otherwise
  // wrap round to a huge id.
  const SystemCursor* cursor =
      value > kSystemCursorBase ? FindSystemCursor(value - kSystemCursorBase) : nullptr;
  return cursor ? cursor->name : L"";
}

void ResetCursor() { g_current = nullptr; }

}  // namespace platform::testing
