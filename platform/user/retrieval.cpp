// Taking messages and waiting for them: PeekMessageW, GetMessageW, WaitMessage,
// DispatchMessageW, GetQueueStatus, MsgWaitForMultipleObjectsEx.
#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/kernel/clock.h"
#include "platform/kernel/handle_set.h"
#include "platform/user/desktop.h"
#include "platform/user/thread_queue.h"
#include "platform/user/window_calls.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

// The filter of a retrieval; nullopt (with the last error) for a window that does not exist.
std::optional<user::MessageFilter> MakeFilter(HWND window, UINT first, UINT last) {
  // Null and -1 skip the lookup because neither names a window: AcceptsWindow takes null as every
  // window and -1 as messages that have no window.
  if (window && window != reinterpret_cast<HWND>(-1)) {
    KernelLock lock = LockKernel();
    if (!user::FindWindowRecord(window)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return std::nullopt;
    }
  }
  return user::MessageFilter{window, first, last};
}

// A WM_TIMER's procedure is called only for a timer the thread really has, so a posted
// WM_TIMER cannot make DispatchMessageW jump to an arbitrary address.
TIMERPROC TimerProcedure(const MSG& message) {
  user::ThreadQueue& current = user::CurrentQueue();
  KernelLock lock = LockKernel();
  for (const user::QueueTimer& timer : current.timers) {
    if (timer.window == message.hwnd && timer.id == message.wParam &&
        reinterpret_cast<LPARAM>(timer.procedure) == message.lParam) {
      // Returning releases the kernel lock, so DispatchMessageW calls the procedure without it.
      return timer.procedure;
    }
  }
  return nullptr;
}

}  // namespace

BOOL WINAPI PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                         UINT removeMessage) {
  if (!message) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<user::MessageFilter> filter = MakeFilter(window, filterMin, filterMax);
  if (!filter) return FALSE;
  // Without PM_REMOVE the message stays queued, yet TakeMessage still clears the queue's new bits.
  return user::TakeMessage(user::CurrentQueue(), *filter, removeMessage & PM_REMOVE, *message);
}

BOOL WINAPI GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
  if (!message) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // -1 is nonzero, so a loop that tests only for nonzero goes on after an error; callers have to
    // tell -1 from a message.
    return -1;
  }
  std::optional<user::MessageFilter> filter = MakeFilter(window, filterMin, filterMax);
  if (!filter) return -1;
  user::ThreadQueue& queue = user::CurrentQueue();
  for (;;) {
    if (user::TakeMessage(queue, *filter, true, *message)) return message->message != WM_QUIT;
    uint64_t nextTimer;
    {
      KernelLock lock = LockKernel();
      // Timers already due are left to HasMessageFor, so this deadline lies ahead and the loop
      // cannot spin on a past one.
      nextTimer = queue.NextTimerDue(*filter);
    }
    // Any end of the wait leads back to TakeMessage, since a sent message's procedure may have
    // posted something or taken what was ready.
    user::WaitOnQueue(
        queue, {}, nextTimer, [&] { return queue.HasMessageFor(*filter); }, true);
  }
}

BOOL WINAPI WaitMessage() {
  user::ThreadQueue& queue = user::CurrentQueue();
  for (;;) {
    uint64_t nextTimer;
    {
      KernelLock lock = LockKernel();
      nextTimer = queue.NextTimerDue();
    }
    user::QueueWaitEnd end = user::WaitOnQueue(
        queue, {}, nextTimer, [&] { return queue.NewBits() != 0; }, true);
    // A passed deadline does not return by itself. On the next round NewBits reports the timer or
    // hover that fell due, and the wait ends as ready.
    if (end != user::QueueWaitEnd::kDeadlinePassed) return TRUE;
  }
}

LRESULT WINAPI DispatchMessageW(const MSG* message) {
  if (!message) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A timer with a procedure never reaches the window procedure, and the result is 0 whether or
  // not TimerProcedure finds a match. With lParam 0, WM_TIMER is dispatched like other messages.
  if (message->message == WM_TIMER && message->lParam) {
    TIMERPROC procedure = TimerProcedure(*message);
    if (procedure) procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
    return 0;
  }
  if (!message->hwnd) return 0;
  {
    user::ThreadQueue& current = user::CurrentQueue();
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecord(message->hwnd);
    // A window procedure runs only on the thread that owns the window, so another thread's window
    // is refused here.
    if (!record || record->queue.get() != &current) {
      SetLastError(record ? ERROR_MESSAGE_SYNC_ONLY : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  return user::CallLocalProcedure(message->hwnd, message->message, message->wParam,
                                  message->lParam);
}

DWORD WINAPI GetQueueStatus(UINT flags) {
  user::ThreadQueue& queue = user::CurrentQueue();
  KernelLock lock = LockKernel();
  // Both values are read before the bits are cleared. For one posted message and QS_POSTMESSAGE
  // (8), the first call returns 0x00080008 and a second 0x00080000: still there, no longer new.
  UINT current = queue.CurrentBits() & flags;
  UINT arrived = queue.NewBits() & flags;
  queue.newBits &= ~flags;
  // Timers leave no bit in newBits; they are new while due after lastLook, so moving lastLook is
  // what marks them seen.
  if (flags & QS_TIMER) queue.lastLook = platform::ClockNanos();
  return MAKELONG(arrived, current);
}

DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                         DWORD wakeMask, DWORD flags) {
  if ((flags & ~(MWMO_INPUTAVAILABLE | MWMO_ALERTABLE)) || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  platform::HandleSet waited;
  // One handle fewer than MAXIMUM_WAIT_OBJECTS, because the result WAIT_OBJECT_0 + count is kept
  // for input.
  if (!waited.LookUp(std::span(handles, count), MAXIMUM_WAIT_OBJECTS - 1)) return WAIT_FAILED;

  user::ThreadQueue& queue = user::CurrentQueue();
  auto inputAvailable = [&] {
    UINT bits = (flags & MWMO_INPUTAVAILABLE) ? queue.CurrentBits() : queue.NewBits();
    return (bits & wakeMask) != 0;
  };
  const uint64_t deadline = platform::DeadlineAfter(milliseconds);
  for (;;) {
    uint64_t wakeAt = deadline;
    if (wakeMask & QS_TIMER) {
      KernelLock lock = LockKernel();
      wakeAt = std::min(wakeAt, queue.NextTimerDue());
    }
    // Sent messages are handled during the wait whatever the mask; QS_SENDMESSAGE only decides
    // whether handling one ends it.
    user::QueueWaitEnd end = user::WaitOnQueue(
        queue, waited.sources(), wakeAt,
        [&] { return waited.FirstSignalled() < waited.size() || inputAvailable(); },
        wakeMask & QS_SENDMESSAGE);
    KernelLock lock = LockKernel();
    // Looked up again because WaitOnQueue has let go of the lock and another thread may have taken
    // the signal. A handle wins over input when both are ready.
    size_t signalled = waited.FirstSignalled();
    if (signalled < waited.size()) {
      waited.Consume(signalled);
      return WAIT_OBJECT_0 + static_cast<DWORD>(signalled);
    }
    // A handled send has left the queue and shows in no bit, so only `end` tells of it.
    if (end == user::QueueWaitEnd::kSentHandled || inputAvailable()) return WAIT_OBJECT_0 + count;
    // The wait may have ended for a timer before the caller's deadline; then the loop goes round
    // again.
    if (deadline != platform::kNoDeadline && platform::ClockNanos() >= deadline) {
      return WAIT_TIMEOUT;
    }
  }
}
