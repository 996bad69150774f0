// The mouse capture: SetCapture, ReleaseCapture, GetCapture. The desktop has one capture;
// GetCapture shows it only to the thread whose window holds it, as on Windows.
#include <windows.h>

#include "platform/user/desktop.h"
#include "platform/user/input_state.h"
#include "platform/user/thread_queue.h"
#include "platform/user/window_calls.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

// Gives the capture to `window` (null: nobody) and tells the window that had it.
HWND ChangeCapture(HWND window) {
  HWND previous;
  {
    KernelLock lock = LockKernel();
    previous = user::Input().capture;
    user::Input().capture = window;
  }
  if (previous && previous != window) {
    SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  }
  return previous;
}

}  // namespace

HWND WINAPI SetCapture(HWND window) {
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecord(window);
    if (!record || record->queue.get() != &user::CurrentQueue()) {
      SetLastError(record ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  HWND previous = ChangeCapture(window);
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(previous);
  return record && record->queue.get() == &user::CurrentQueue() ? previous : nullptr;
}

BOOL WINAPI ReleaseCapture() {
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecord(user::Input().capture);
    if (!record || record->queue.get() != &user::CurrentQueue()) return TRUE;
  }
  ChangeCapture(nullptr);
  return TRUE;
}

HWND WINAPI GetCapture() {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(user::Input().capture);
  return record && record->queue.get() == &user::CurrentQueue() ? record->handle : nullptr;
}
