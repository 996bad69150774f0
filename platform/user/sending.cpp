// Sending: SendMessageW. To a window of the calling thread the procedure is called at once;
// to a window of another thread the message is queued there and the caller sleeps until it
// is handled, handling what is sent to itself meanwhile, so that two threads sending to each
// other never deadlock. A window of another process of the session gets the message through
// that process's socket; the sender waits for its answer in the same way.
#include <windows.h>

#include "platform/user/desktop.h"
#include "platform/user/process_messages.h"
#include "platform/user/window_calls.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool local = false;
  {
    KernelLock lock = LockKernel();
    local = user::FindWindowRecord(window) != nullptr;
  }
  if (!local) {
    if (auto published = user::FindPublishedWindow(window)) {
      return user::SendToProcess(*published, message, wParam, lParam);
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return user::RunOnWindowThread(
      window, [=] { return user::CallLocalProcedure(window, message, wParam, lParam); });
}
