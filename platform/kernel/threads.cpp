// Threads: _beginthreadex, GetCurrentThreadId, GetCurrentThread, Sleep, SetThreadPriority.
#include <process.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/kernel/thread_end.h"
#include "platform/kernel/wait.h"

namespace platform {
namespace {

// Thread ids are multiples of 4 as on Windows, never 0, never reused within a run.
std::atomic<DWORD> g_nextThreadId{0x104};
// 0 means no id yet: _beginthreadex sets it at the start of its threads, other threads get one on
// their first GetCurrentThreadId.
thread_local DWORD t_threadId = 0;

// Relaxed order is enough, since the atomic addition alone keeps ids distinct and no other data is
// published through the counter.
DWORD NewThreadId() { return g_nextThreadId.fetch_add(4, std::memory_order_relaxed); }

// A thread's handle object: signalled once the thread's function has returned.
class ThreadObject : public WaitableObject {
 public:
  explicit ThreadObject(DWORD id) : id_(id) {}

  DWORD id() const { return id_; }
  bool IsSignalled() const override { return finished_; }

  // The flag changes under the kernel lock and before the wake, so a waiter cannot test the old
  // value and then miss the notification.
  void Finish() {
    KernelLock lock = LockKernel();
    finished_ = true;
    NotifyWaiters();
  }

 private:
  const DWORD id_;
  bool finished_ = false;  // under the kernel lock
};

}  // namespace
}  // namespace platform

uintptr_t __cdecl _beginthreadex(void*, unsigned, unsigned(__stdcall* start)(void*), void* argument,
                                 unsigned initFlag, unsigned* threadId) {
  if (!start || initFlag != 0) {
    errno = EINVAL;
    return 0;
  }
  auto object = std::make_shared<platform::ThreadObject>(platform::NewThreadId());
  HANDLE handle = platform::AddHandle(object);
  // Stored before the thread starts, so the new thread can already find its id there.
  if (threadId) *threadId = object->id();
  try {
    // The lambda shares ownership of the object, which therefore lives until Finish has returned
    // even if the handle is closed earlier.
    std::thread([object, start, argument] {
      platform::t_threadId = object->id();
      start(argument);
      platform::RunThreadEndHooks();
      object->Finish();
    }).detach();
  } catch (const std::system_error&) {
    // The handle was added before the thread existed, so a failed start has to take it back.
    platform::RemoveHandle(handle);
    errno = EAGAIN;
    return 0;
  }
  return reinterpret_cast<uintptr_t>(handle);
}

DWORD WINAPI GetCurrentThreadId() {
  if (platform::t_threadId == 0) platform::t_threadId = platform::NewThreadId();
  return platform::t_threadId;
}

void WINAPI Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  platform::KernelLock lock = platform::LockKernel();
  // With no sources and a condition that never holds, the deadline alone ends the wait; INFINITE
  // therefore never returns.
  platform::WaitUntil(lock, {}, platform::DeadlineAfter(milliseconds), [] { return false; });
}

// A fixed pseudo handle, the same value in every thread. SetThreadPriority compares against it
// before it looks in the handle table.
HANDLE WINAPI GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

BOOL WINAPI SetThreadPriority(HANDLE thread, int) {
  if (thread != GetCurrentThread() && !platform::LookUpHandleAs<platform::ThreadObject>(thread)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
