#include "platform/kernel/wait.h"

#include <algorithm>
#include <condition_variable>

#include "platform/kernel/clock.h"

namespace platform {

// One sleeping thread, on that thread's stack for the duration of its wait.
struct Waiter {
  DWORD threadId;
  uint64_t deadline;
  WaitCondition condition;
  std::condition_variable wake;
};

namespace {

struct Kernel {
  std::mutex lock;
  std::vector<Waiter*> waiters;  // every thread asleep in WaitUntil
};

Kernel& TheKernel() {
  static Kernel* kernel = new Kernel;  // outlives static destructors: threads may still wait
  return *kernel;
}

void Erase(std::vector<Waiter*>& list, Waiter* waiter) {
  list.erase(std::find(list.begin(), list.end(), waiter));
}

bool DeadlinePassed(uint64_t deadline) {
  return deadline != kNoDeadline && ClockNanos() >= deadline;
}

}  // namespace

// Enters a waiter into the process's list and into each source's list for the time it sleeps.
class WaiterRegistration {
 public:
  WaiterRegistration(Waiter& waiter, std::span<WaitSource* const> sources)
      : waiter_(waiter), sources_(sources) {
    TheKernel().waiters.push_back(&waiter_);
    for (WaitSource* source : sources_) source->waiters_.push_back(&waiter_);
  }
  ~WaiterRegistration() {
    for (WaitSource* source : sources_) Erase(source->waiters_, &waiter_);
    Erase(TheKernel().waiters, &waiter_);
  }

 private:
  Waiter& waiter_;
  std::span<WaitSource* const> sources_;
};

KernelLock LockKernel() { return KernelLock(TheKernel().lock); }

void WaitSource::NotifyWaiters() {
  for (Waiter* waiter : waiters_) waiter->wake.notify_one();
}

uint64_t DeadlineAfter(DWORD milliseconds) {
  if (milliseconds == INFINITE) return kNoDeadline;
  return ClockNanos() + uint64_t{milliseconds} * 1'000'000;
}

WaitEnd WaitUntil(KernelLock& lock, std::span<WaitSource* const> sources, uint64_t deadline,
                  WaitCondition condition) {
  if (condition()) return WaitEnd::kSatisfied;
  if (DeadlinePassed(deadline)) return WaitEnd::kDeadlinePassed;

  Waiter waiter{GetCurrentThreadId(), deadline, condition, {}};
  WaiterRegistration registration(waiter, sources);
  for (;;) {
    // The manual clock moves only with a notification, so its deadlines need no host timeout.
    if (deadline == kNoDeadline || ClockIsManual()) {
      waiter.wake.wait(lock);
    } else {
      waiter.wake.wait_until(lock, HostTimeWhenClockReads(deadline));
    }
    if (condition()) return WaitEnd::kSatisfied;
    if (DeadlinePassed(deadline)) return WaitEnd::kDeadlinePassed;
  }
}

void NotifyClockChanged() {
  KernelLock lock = LockKernel();
  for (Waiter* waiter : TheKernel().waiters) waiter->wake.notify_one();
}

bool IsThreadBlocked(DWORD threadId) {
  KernelLock lock = LockKernel();
  for (Waiter* waiter : TheKernel().waiters) {
    if (waiter->threadId != threadId) continue;
    return !waiter->condition() && !DeadlinePassed(waiter->deadline);
  }
  return false;
}

}  // namespace platform
