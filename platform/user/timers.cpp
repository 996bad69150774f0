// Window and thread timers: SetTimer, KillTimer. A timer lives in its thread's queue, which
// makes WM_TIMER from it when the thread looks for messages (thread_queue.cpp).
#include <windows.h>

#include <algorithm>

#include "platform/kernel/clock.h"
#include "platform/user/desktop.h"
#include "platform/user/thread_queue.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

constexpr uint64_t kNanosPerMilli = 1'000'000;

user::QueueTimer* FindTimer(user::ThreadQueue& queue, HWND window, UINT_PTR id) {
  auto it = std::find_if(queue.timers.begin(), queue.timers.end(), [&](const user::QueueTimer& t) {
    return t.window == window && t.id == id;
  });
  return it == queue.timers.end() ? nullptr : &*it;
}

}  // namespace

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  user::ThreadQueue& queue = user::CurrentQueue();
  UINT period = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  KernelLock lock = LockKernel();
  if (window) {
    auto record = user::FindWindowRecord(window);
    if (!record || record->queue.get() != &queue) {
      SetLastError(record ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  } else if (!FindTimer(queue, nullptr, id)) {
    // A thread timer gets an id of its own unless it resets one the thread has.
    do {
      id = queue.nextThreadTimerId++;
    } while (id == 0 || FindTimer(queue, nullptr, id));
  }
  user::QueueTimer* timer = FindTimer(queue, window, id);
  if (!timer) timer = &queue.timers.emplace_back(user::QueueTimer{window, id});
  timer->period = period;
  timer->due = platform::ClockNanos() + uint64_t{period} * kNanosPerMilli;
  timer->procedure = procedure;
  return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  user::ThreadQueue& queue = user::CurrentQueue();
  KernelLock lock = LockKernel();
  user::QueueTimer* timer = FindTimer(queue, window, id);
  if (!timer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  queue.timers.erase(queue.timers.begin() + (timer - queue.timers.data()));
  return TRUE;
}
