// An operating-system thread running the object's Run. The destructor joins; a subclass whose
// Run uses its own members joins in its own destructor, before those members go.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>

namespace zbase {

class Thread {
 public:
  Thread() = default;
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread; false when it could not be created. Applies `priority` when set.
  bool Launch();
  // Waits without limit for the thread's end and closes its handle. Once per launch: later
  // calls (and calls without a launch) return at once.
  void Join();

  // The operating-system id while the thread runs, 0 otherwise.
  DWORD thread_id() const { return threadId_.load(std::memory_order_acquire); }
  // 0 leaves the default; 1 lowest, 2 below normal, 3 highest, 4 time-critical, 5 and more
  // below normal.
  void set_priority(int priority) { priority_ = priority; }

 protected:
  // The thread body.
  virtual void Run() {}
  void set_thread_id(DWORD id) { threadId_.store(id, std::memory_order_release); }

 private:
  static unsigned __stdcall EntryPoint(void* thread);

  std::atomic<DWORD> threadId_{0};
  std::mutex handleLock_;  // Launch and Join may come from different threads
  HANDLE threadHandle_ = nullptr;
  int priority_ = 0;
};

}  // namespace zbase
