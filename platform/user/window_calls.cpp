#include "platform/user/window_calls.h"

#include <atomic>
#include <chrono>

#include "platform/user/desktop.h"
#include "platform/user/thread_queue.h"
#include "platform/user/top_level_windows.h"

namespace platform::user {
namespace {

// A send from a thread of this process: the sender sleeps on its own queue, handling what is
// sent to it meanwhile, until the receiver completes the message.
class ThreadSentMessage : public SentMessage {
 public:
  ThreadSentMessage(HWND window, std::shared_ptr<ThreadQueue> sender,
                    std::function<LRESULT()> action)
      : SentMessage(window), sender_(std::move(sender)), action_(std::move(action)) {}

  LRESULT Deliver() override {
    {
      KernelLock lock = LockKernel();
      auto record = FindWindowRecord(window());
      if (!record || record->queue.get() != &CurrentQueue()) return 0;
    }
    return action_();
  }

  void Complete(LRESULT result) override {
    KernelLock lock = LockKernel();
    result_ = result;
    done_ = true;
    answered_.store(true, std::memory_order_release);
    sender_->NotifyWaiters();
  }

  // Queues the message on `receiver` and waits for its completion.
  LRESULT SendTo(ThreadQueue& receiver, const std::shared_ptr<ThreadSentMessage>& self) {
    {
      KernelLock lock = LockKernel();
      if (receiver.ended) return 0;
      receiver.incoming.push_back(self);
      receiver.newBits |= QS_SENDMESSAGE;
      receiver.NotifyWaiters();
    }
    SpinForAnswer();
    WaitOnQueue(
        *sender_, {}, kNoDeadline, [this] { return done_; }, false);
    KernelLock lock = LockKernel();
    return result_;
  }

 private:
  // Most answers come within microseconds, much sooner than a sleeping thread wakes: the
  // sender watches for one briefly before it sleeps.
  void SpinForAnswer() const {
    auto giveUp = std::chrono::steady_clock::now() + kAnswerSpin;
    while (!answered_.load(std::memory_order_acquire)) {
      if (std::chrono::steady_clock::now() >= giveUp) return;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }

  static constexpr std::chrono::microseconds kAnswerSpin{50};

  const std::shared_ptr<ThreadQueue> sender_;
  const std::function<LRESULT()> action_;
  bool done_ = false;                  // under the kernel lock
  std::atomic<bool> answered_{false};  // done_, for the spin that reads it without the lock
  LRESULT result_ = 0;
};

}  // namespace

LRESULT CallLocalProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC procedure = nullptr;
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    if (!record || record->queue.get() != &CurrentQueue()) return 0;
    procedure = record->procedure;
  }
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT RunOnWindowThread(HWND window, std::function<LRESULT()> action) {
  std::shared_ptr<ThreadQueue> receiver;
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    if (!record) return 0;
    receiver = record->queue;
  }
  if (receiver.get() == &CurrentQueue()) return action();
  auto sent = std::make_shared<ThreadSentMessage>(window, CurrentQueueShared(), std::move(action));
  return sent->SendTo(*receiver, sent);
}

void ReleaseAndPublish(KernelLock& lock, WindowRecord& record) {
  if (!record.IsTopLevel() || record.destroying) {
    lock.unlock();
    return;
  }
  ++record.revision;
  PublishedWindow published = DescribeWindow(record);
  lock.unlock();
  PublishWindow(published);
}

}  // namespace platform::user
