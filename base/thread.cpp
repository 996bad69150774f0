/*
 * Starts an operating-system thread on the object's virtual Run and later waits for it. Launch
 * stores the handle, and Join takes it out again, both under handleLock_.
 */
#include "base/thread.h"

#include <process.h>

namespace zbase {
namespace {

int OsPriority(int priority) {
  switch (priority) {
    case 1:
      return THREAD_PRIORITY_LOWEST;
    case 2:
      return THREAD_PRIORITY_BELOW_NORMAL;
    case 3:
      return THREAD_PRIORITY_HIGHEST;
    case 4:
      return THREAD_PRIORITY_TIME_CRITICAL;
    default:
      return THREAD_PRIORITY_BELOW_NORMAL;
  }
}

}  // namespace

Thread::~Thread() { Join(); }

bool Thread::Launch() {
  std::lock_guard<std::mutex> guard(handleLock_);
  unsigned id = 0;
  uintptr_t handle = _beginthreadex(nullptr, 0, &Thread::EntryPoint, this, 0, &id);
  if (handle < 2) return false;
  threadHandle_ = reinterpret_cast<HANDLE>(handle);
  set_thread_id(id);
  if (priority_ > 0) SetThreadPriority(threadHandle_, OsPriority(priority_));
  return true;
}

void Thread::Join() {
  HANDLE handle;
  {
    std::lock_guard<std::mutex> guard(handleLock_);
    handle = threadHandle_;
    // Clearing the field under the lock gives the handle to one caller only, so it is waited for
    // and closed once.
    threadHandle_ = nullptr;
  }
  if (!handle) return;
  // The wait runs without the lock. The thread must not join itself, as it would wait for its own
  // end for ever.
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
  set_thread_id(0);
}

unsigned __stdcall Thread::EntryPoint(void* thread) {
  static_cast<Thread*>(thread)->Run();
  return 0;
}

}  // namespace zbase
