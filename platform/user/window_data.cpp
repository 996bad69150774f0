// Data kept with a window: SetWindowTextW, GetWindowLongPtrW, SetWindowLongPtrW and properties (SetPropW,
// GetPropW, RemovePropW). Properties of a top-level window are published, so another
// process reads them with GetPropW; only the window's own process changes them.
#include <windows.h>

#include <string>

#include "platform/user/desktop.h"
#include "platform/user/top_level_windows.h"
#include "platform/user/window_calls.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

// Property names are atoms on Windows: an atom given as a name is one of its own.
std::wstring PropertyKey(LPCWSTR name) {
  // An atom becomes "#" and its decimal value, so 0xC001 is stored as "#49153". It must be tested
  // first because such a name cannot be read as a string. Other names are case-folded, so "Icon"
  // and "ICON" reach the same property.
  if (IS_INTRESOURCE(name))
    return L"#" + std::to_wstring(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
  return user::FoldCase(name);
}

}  // namespace

BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The text is not stored here: the window's procedure receives WM_SETTEXT and decides what
  // becomes of it, and its answer is the result.
  return static_cast<BOOL>(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

// Reads a window of this process from its record and falls back on the published state for others.
// Success leaves the last error untouched, so a caller that must tell a stored 0 from a failure
// has to clear the error first.
LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) {
    // The published windows must be looked up without the kernel lock.
    lock.unlock();
    auto published = user::FindPublishedWindow(window);
    // The style is the only value given out for another process's window. Other indexes fail with
    // access denied, which tells such a window apart from a handle nobody knows.
    if (published && index == GWL_STYLE) return published->style;
    SetLastError(published ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(record->procedure);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(record->instance);
    case GWLP_HWNDPARENT:
      // A child reports its parent; a window without one reports its owner, or null.
      return reinterpret_cast<LONG_PTR>(record->parent ? record->parent : record->owner);
    case GWLP_ID:
      return record->id;
    case GWL_STYLE:
      return record->style;
    case GWL_EXSTYLE:
      return record->exStyle;
    case GWLP_USERDATA:
      return record->userData;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

// Swaps one value under the kernel lock and returns the old one. Windows of other processes are
// refused, because only local records are searched.
LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecordOrFail(window);
  if (!record) return 0;
  LONG_PTR previous = 0;
  switch (index) {
    case GWLP_WNDPROC:
      previous = reinterpret_cast<LONG_PTR>(record->procedure);
      // CallLocalProcedure reads this field under the same lock, so the next message goes to the
      // new procedure while a call already running finishes in the old one. The returned value
      // lets the new procedure pass messages on.
      record->procedure = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE:
      previous = reinterpret_cast<LONG_PTR>(record->instance);
      record->instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GWLP_HWNDPARENT:
      // This index sets the owner only; the parent of a child window cannot be changed through it.
      if (record->parent) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
      }
      previous = reinterpret_cast<LONG_PTR>(record->owner);
      // Owners are top-level windows, so a child given here is replaced by its top-level ancestor.
      record->owner = user::TopLevelAncestor(reinterpret_cast<HWND>(value));
      break;
    case GWLP_ID:
      previous = record->id;
      record->id = value;
      break;
    case GWL_STYLE:
      previous = record->style;
      // Only the bits are stored: no message is sent and the client area is not recomputed.
      record->style = static_cast<DWORD>(value);
      break;
    case GWL_EXSTYLE:
      previous = record->exStyle;
      record->exStyle = static_cast<DWORD>(value);
      break;
    case GWLP_USERDATA:
      previous = record->userData;
      record->userData = value;
      break;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  // Releases the lock in every case, but publishes only for a top-level window that is not being
  // destroyed.
  user::ReleaseAndPublish(lock, *record);
  return previous;
}

BOOL WINAPI SetPropW(HWND window, LPCWSTR name, HANDLE data) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) {
    lock.unlock();
    SetLastError(user::FindPublishedWindow(window) ? ERROR_ACCESS_DENIED
                                                   : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // An existing property of the same key is overwritten. Storing null is possible, but GetPropW
  // then answers as if the property were absent.
  record->properties[PropertyKey(name)] = data;
  user::ReleaseAndPublish(lock, *record);
  return TRUE;
}

HANDLE WINAPI GetPropW(HWND window, LPCWSTR name) {
  if (!name) return nullptr;
  std::wstring key = PropertyKey(name);
  {
    KernelLock lock = LockKernel();
    // A local record settles the matter: a property missing from it gives null without a look at
    // the published copy, which may lag behind.
    if (auto record = user::FindWindowRecord(window)) {
      auto it = record->properties.find(key);
      return it == record->properties.end() ? nullptr : it->second;
    }
  }
  auto published = user::FindPublishedWindow(window);
  if (!published) return nullptr;
  auto it = published->properties.find(key);
  return it == published->properties.end() ? nullptr : it->second;
}

HANDLE WINAPI RemovePropW(HWND window, LPCWSTR name) {
  if (!name) return nullptr;
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) return nullptr;
  auto it = record->properties.find(PropertyKey(name));
  if (it == record->properties.end()) return nullptr;
  // Taken before the erase invalidates the iterator. The handle is handed back and not closed, so
  // releasing what it refers to is left to the caller.
  HANDLE data = it->second;
  record->properties.erase(it);
  user::ReleaseAndPublish(lock, *record);
  return data;
}
