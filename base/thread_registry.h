// The process's thread registry: maps a small thread identifier to the framework thread
// registered under it, and posts tasks to that thread's loop by identifier (immediate, delayed
// and periodic). A task posted to an identifier that is not registered, or whose thread has no
// loop any more, is dropped without notice.
//
// Threads: every operation may be called from any thread; Register and Unregister act on the
// calling thread's own registration (they are called in FrameworkThread::Init and CleanUp).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "base/lock.h"
#include "base/task.h"
#include "base/time_delta.h"
#include "base/weak_callback.h"

namespace zbase {
class FrameworkThread;
class MessageLoopProxy;
}  // namespace zbase

// The UI thread, which owns every window.
inline constexpr int32_t kMainThreadId = 0;
// The worker thread: update states, transfers, analytics, messages to the game client.
inline constexpr int32_t kMiscThreadId = 1;

class ThreadRegistry {
 public:
  // Registers the calling framework thread under `id`. False for a negative id, outside a
  // framework thread, when another thread holds `id`, or when this thread already holds a
  // different identifier. Registering the same id again counts: each needs its Unregister.
  static bool Register(int32_t id);
  // Undoes one Register of the calling thread; the identifier is released with the last one.
  // False when the thread holds no registration.
  static bool Unregister();

  // The proxy of the loop of the thread registered under `id`; null when none is.
  static std::shared_ptr<zbase::MessageLoopProxy> FindLoopProxy(int32_t id);
  // The identifier the calling thread holds, -1 when none.
  static int32_t CurrentThreadId();

  // False when the task was dropped.
  static bool PostTask(int32_t id, zbase::Task task);
  // A delay of 0 is immediate.
  static bool PostTaskAfter(int32_t id, zbase::Task task, zbase::TimeDelta delay);
  // Runs `task` every `period` on the thread registered under `id`: the first run is due one
  // period after posting, each later run one period after the previous run returned. `times`
  // counts the runs: 1 runs once, N runs N times, 0 and -1 (any value below 1) run until the
  // task's flag dies. A series also ends, silently, when the identifier has no loop when the
  // next run is to be posted. False when the first run could not be posted.
  static bool PostPeriodicTask(int32_t id, const zbase::WeakCallback<zbase::Task>& task,
                               zbase::TimeDelta period, int32_t times);

 private:
  struct Entry {
    zbase::FrameworkThread* thread;
    std::shared_ptr<zbase::MessageLoopProxy> proxy;
  };

  static ThreadRegistry& Instance();
  static void RunPeriodicStep(int32_t id, const zbase::WeakCallback<zbase::Task>& task,
                              zbase::TimeDelta period, int32_t times);

  zbase::Lock lock_;
  std::map<int32_t, Entry> threads_;
};
