/*
 * Finds a timer in the queue that the window's record points to, under the kernel lock; both
 * window and id must match, as ids may repeat between windows.
 */
#include "platform/testing/window_timers.h"

#include "platform/user/desktop.h"
#include "platform/user/thread_queue.h"

namespace platform::testing {

std::optional<UINT> WindowTimerPeriod(HWND window, UINT_PTR id) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) return std::nullopt;
  for (const user::QueueTimer& timer : record->queue->timers) {
    if (timer.window == window && timer.id == id) return timer.period;
  }
  return std::nullopt;
}

}  // namespace platform::testing
