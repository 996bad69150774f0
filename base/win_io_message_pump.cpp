/*
 * Runs an I/O thread's loop by taking at most one completion packet, one due task and one ready
 * task per pass, and blocks on the port only when a pass found no work. Wake ends that block from
 * another thread by posting a packet, and wakePending_ keeps a single one outstanding. Quit is
 * tested after each step because a handler or task may request it.
 */
#include "base/win_io_message_pump.h"

#include <algorithm>

namespace zbase {

WinIOMessagePump::WinIOMessagePump() {
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (port) port_ = port;
}

WinIOMessagePump::~WinIOMessagePump() {
  if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
}

void WinIOMessagePump::Wake() {
  if (wakePending_.exchange(1) != 0) return;
  auto self = reinterpret_cast<ULONG_PTR>(this);
  // A packet that cannot be posted leaves nothing outstanding: the next post wakes again.
  if (!PostQueuedCompletionStatus(port_, 0, self, reinterpret_cast<LPOVERLAPPED>(this))) {
    wakePending_.exchange(0);
  }
}

void WinIOMessagePump::WakeAt(const int64_t& dueTime) { nextDue_ = dueTime; }

void WinIOMessagePump::AddIOObserver(IOObserver* observer) { observers_.push_back(observer); }

void WinIOMessagePump::RemoveIOObserver(IOObserver* observer) { std::erase(observers_, observer); }

void WinIOMessagePump::PumpUntilQuit() {
  Delegate* delegate = currentLevel_->delegate;
  bool didWork = delegate->RunReadyTask();
  while (!QuitRequested()) {
    if (WaitForCompletion(0)) didWork = true;
    if (QuitRequested()) return;
    if (delegate->RunDueTask(nextDue_)) didWork = true;
    if (QuitRequested()) return;
    if (!didWork) {
      bool ranIdleTask = delegate->RunIdleTask();
      if (QuitRequested()) return;
      // An idle task that did something earns another pass; otherwise the wait lasts until a
      // packet comes or the next task is due.
      if (!ranIdleTask) WaitForCompletion(WaitMillis());
      if (QuitRequested()) return;
    }
    didWork = delegate->RunReadyTask();
  }
}

bool WinIOMessagePump::WaitForCompletion(DWORD milliseconds) {
  DWORD bytes = 0;
  ULONG_PTR key = 0;
  OVERLAPPED* overlapped = nullptr;
  DWORD error = ERROR_SUCCESS;
  if (!GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, milliseconds)) {
    if (!overlapped) return false;  // a time-out, or a failure that delivered no packet
    // A packet came, but its operation failed: the handler still gets it, with the error and zero
    // bytes.
    error = GetLastError();
    bytes = 0;
  }
  if (key == reinterpret_cast<ULONG_PTR>(this) &&
      overlapped == reinterpret_cast<LPOVERLAPPED>(this)) {
    // Cleared before the next RunReadyTask, so a task posted from now on queues a new packet.
    wakePending_.exchange(0);
    return true;
  }
  auto* context = reinterpret_cast<IOContext*>(overlapped);
  // An abandoned context is freed with delete, so it must have been made with new.
  if (!context->handler) {
    delete context;
    return true;
  }
  for (IOObserver* observer : observers_) observer->WillProcessIOEvent();
  reinterpret_cast<IOHandler*>(key)->OnIOCompleted(context, bytes, error);
  for (IOObserver* observer : observers_) observer->DidProcessIOEvent();
  return true;
}

}  // namespace zbase
