/*
 * Hands a result from the answering thread to the sender, which spins for up to 50 microseconds
 * and then waits on its queue. The plain fields change under the kernel lock; the atomic flag only
 * ends the spin early.
 */
#include "platform/user/pending_answer.h"

#include <chrono>

#include "platform/user/ui_watch.h"

namespace platform::user {
namespace {

constexpr std::chrono::microseconds kAnswerSpin{50};

}  // namespace

void PendingAnswer::Answer(LRESULT result) {
  KernelLock lock = LockKernel();
  result_ = result;
  answered_ = true;
  // Set after the result and still under the lock; Wait takes that lock before it reads the
  // result.
  answeredFlag_.store(true, std::memory_order_release);
  sender_->NotifyWaiters();
}

LRESULT PendingAnswer::Wait() {
  const uint64_t began = watch::Enabled() ? watch::Now() : 0;
  SpinForAnswer();
  // Runs after a successful spin too: the condition is answered_, not the atomic flag.
  WaitOnQueue(
      *sender_, {}, kNoDeadline, [this] { return answered_; }, false);
  if (began) watch::WaitedForAnswer(began, watch::Now());
  KernelLock lock = LockKernel();
  return result_;
}

void PendingAnswer::SpinForAnswer() const {
  auto giveUp = std::chrono::steady_clock::now() + kAnswerSpin;
  while (!answeredFlag_.load(std::memory_order_acquire)) {
    if (std::chrono::steady_clock::now() >= giveUp) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

}  // namespace platform::user
