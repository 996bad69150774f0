// The update region of a window: InvalidateRect, ValidateRect, GetUpdateRect.
#include <windows.h>

#include <algorithm>

#include "platform/user/desktop.h"

namespace user = platform::user;

namespace {

RECT ClientArea(const user::WindowRecord& record) {
  return RECT{0, 0, record.rect.right - record.rect.left, record.rect.bottom - record.rect.top};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

std::shared_ptr<user::WindowRecord> Record(HWND window) {
  auto record = user::FindWindowRecord(window);
  if (!record) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return record;
}

}  // namespace

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL /*erase*/) {
  platform::KernelLock lock = platform::LockKernel();
  auto record = Record(window);
  if (!record) return FALSE;
  RECT added = rect ? Intersection(*rect, ClientArea(*record)) : ClientArea(*record);
  if (IsEmpty(added)) return TRUE;
  RECT& update = record->updateRect;
  if (IsEmpty(update)) {
    update = added;
  } else {
    update = RECT{std::min(update.left, added.left), std::min(update.top, added.top),
                  std::max(update.right, added.right), std::max(update.bottom, added.bottom)};
  }
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
  platform::KernelLock lock = platform::LockKernel();
  auto record = Record(window);
  if (!record) return FALSE;
  RECT& update = record->updateRect;
  if (!rect || (rect->left <= update.left && rect->top <= update.top && rect->right >= update.right &&
                rect->bottom >= update.bottom)) {
    update = RECT{};
  }
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL /*erase*/) {
  platform::KernelLock lock = platform::LockKernel();
  auto record = Record(window);
  if (!record) return FALSE;
  bool empty = IsEmpty(record->updateRect);
  if (rect) *rect = empty ? RECT{} : record->updateRect;
  return !empty;
}
