// The wait core. Every blocking wait of the stand-in (WaitForSingleObject,
// WaitForMultipleObjects, Sleep) is one call of WaitUntil: the calling thread names the sources
// it listens to and a condition over their state, and sleeps until the condition holds or the
// platform clock reaches its deadline.
//
// All waitable state lives under one process-wide lock, the kernel lock. Whoever changes a
// source's state does so under that lock and then calls NotifyWaiters() on the source; moving
// or switching the platform clock wakes every waiting thread. A wait on the manual clock
// therefore ends when the clock is advanced past its deadline, never by wall time.
//
// How a new kind of wait source plugs in (a thread's message queue, a completion port):
//  1. Derive it from WaitSource. A source that is a kernel object reached by handle derives from
//     WaitableObject, which adds the signalled test and the consume step the handle waits use.
//  2. Keep its state under the kernel lock (LockKernel) and call NotifyWaiters() after every
//     change that could satisfy a wait.
//  3. Write the wait as WaitUntil(lock, {its sources}, deadline, condition). The condition only
//     reads state (the test API evaluates it from other threads to tell whether a thread is
//     idle); the effect of a satisfied wait (taking a message, resetting an auto-reset event)
//     is applied by the caller after WaitUntil returns, still under the lock.
#pragma once

#include <windows.h>

#include <cstdint>
#include <limits>
#include <mutex>
#include <span>
#include <vector>

#include "platform/kernel/handles.h"

namespace platform {

using KernelLock = std::unique_lock<std::mutex>;

// Takes the kernel lock.
KernelLock LockKernel();

struct Waiter;

// Something a thread can wait for. Not copyable: waiters point at it while they sleep.
class WaitSource {
 public:
  WaitSource() = default;
  WaitSource(const WaitSource&) = delete;
  WaitSource& operator=(const WaitSource&) = delete;

  // Wakes the threads waiting on this source so they test their conditions again. The caller
  // holds the kernel lock.
  void NotifyWaiters();

 private:
  friend class WaiterRegistration;
  std::vector<Waiter*> waiters_;
};

// A kernel object a handle wait can name (threads, events). Both operations run under the
// kernel lock.
class WaitableObject : public KernelObject, public WaitSource {
 public:
  // Whether a wait on the object would be satisfied now.
  virtual bool IsSignalled() const = 0;
  // What a satisfied wait does to the object (an auto-reset event resets). Nothing by default.
  virtual void Consume() {}
};

// A non-owning reference to a condition, cheap to pass and to store while a thread waits.
class WaitCondition {
 public:
  template <class F>
  WaitCondition(const F& condition)  // NOLINT: implicit on purpose, takes any lambda
      : object_(&condition), test_([](const void* object) {
          return static_cast<bool>((*static_cast<const F*>(object))());
        }) {}

  bool operator()() const { return test_(object_); }

 private:
  const void* object_;
  bool (*test_)(const void*);
};

inline constexpr uint64_t kNoDeadline = std::numeric_limits<uint64_t>::max();

// The platform clock reading `milliseconds` from now; kNoDeadline for INFINITE.
uint64_t DeadlineAfter(DWORD milliseconds);

enum class WaitEnd { kSatisfied, kDeadlinePassed };

// Blocks until `condition` holds or the platform clock reaches `deadline`. The caller holds
// the kernel lock through `lock`; it is released while the thread sleeps and held again on
// return. The condition is tested first, so a satisfied wait never sleeps.
WaitEnd WaitUntil(KernelLock& lock, std::span<WaitSource* const> sources, uint64_t deadline,
                  WaitCondition condition);

// Wakes every waiting thread; called after the platform clock moved or switched.
void NotifyClockChanged();

// Whether the thread is asleep in a wait that nothing satisfies now and whose deadline has
// not passed: only a new signal or a move of the clock can end it.
bool IsThreadBlocked(DWORD threadId);

}  // namespace platform
