// Where windows are: GetWindowRect, GetClientRect, ClientToScreen, ScreenToClient,
// GetAncestor. A window's rectangle is kept in its parent's client coordinates; the
// headless desktop's windows have no frame, so a client area is the whole window.
#include <windows.h>

#include "platform/kernel/wait.h"
#include "platform/user/desktop.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

// The window's top-left corner on the screen; false for no window of this process.
bool ScreenOrigin(HWND window, POINT& origin) {
  origin = {0, 0};
  auto record = user::FindWindowRecord(window);
  if (!record) return false;
  for (; record; record = record->parent ? user::FindWindowRecord(record->parent) : nullptr) {
    origin.x += record->rect.left;
    origin.y += record->rect.top;
  }
  return true;
}

}  // namespace

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  POINT origin;
  if (!record || !rect || !ScreenOrigin(window, origin)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = {origin.x, origin.y, origin.x + record->rect.right - record->rect.left,
           origin.y + record->rect.bottom - record->rect.top};
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = {0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  KernelLock lock = LockKernel();
  POINT origin;
  if (!point || !ScreenOrigin(window, origin)) return FALSE;
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
  KernelLock lock = LockKernel();
  POINT origin;
  if (!point || !ScreenOrigin(window, origin)) return FALSE;
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

HWND WINAPI GetAncestor(HWND window, UINT flags) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return record->parent ? record->parent : user::DesktopHandle();
    case GA_ROOT:
      return user::TopLevelAncestor(window);
    case GA_ROOTOWNER: {
      HWND root = user::TopLevelAncestor(window);
      for (auto top = user::FindWindowRecord(root); top && top->owner; top = user::FindWindowRecord(top->owner)) {
        root = top->owner;
      }
      return root;
    }
    default:
      return nullptr;
  }
}
