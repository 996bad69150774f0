/*
 * Gets window procedures called on the thread that owns the window, and sends changed top-level
 * windows to the session. A call for the current thread's window runs directly; otherwise it is
 * wrapped in a ThreadSentMessage, put in the owner's queue, and the sender blocks until Complete
 * hands over the answer. Throughout, the kernel lock covers only the record lookup and is released
 * before a procedure runs or anything is published.
 */
#include "platform/user/window_calls.h"

#include "platform/display/presenter.h"
#include "platform/user/desktop.h"
#include "platform/user/pending_answer.h"
#include "platform/user/thread_queue.h"
#include "platform/user/top_level_windows.h"

namespace platform::user {
namespace {

// A send from a thread of this process: the action runs on the window's thread, and the
// sender waits for its answer.
class ThreadSentMessage : public SentMessage {
 public:
  ThreadSentMessage(HWND window, std::function<LRESULT()> action)
      : SentMessage(window), action_(std::move(action)) {}

  LRESULT Deliver() override {
    {
      // Checked again at delivery, since the window can go while the message is queued. The lock
      // ends with this block because the action may take it itself.
      KernelLock lock = LockKernel();
      auto record = FindWindowRecord(window());
      if (!record || record->queue.get() != &CurrentQueue()) return 0;
    }
    return action_();
  }

  void Complete(LRESULT result) override { answer_.Answer(result); }

  LRESULT Wait() { return answer_.Wait(); }

 private:
  const std::function<LRESULT()> action_;
  PendingAnswer answer_;
};

}  // namespace

LRESULT CallLocalProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC procedure = nullptr;
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    if (!record || record->queue.get() != &CurrentQueue()) return 0;
    // Copied out so that the procedure runs unlocked and may call back into windowing functions.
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
    // Shared ownership keeps the queue alive once the lock is released, even if the window is
    // destroyed.
    receiver = record->queue;
  }
  if (receiver.get() == &CurrentQueue()) return action();
  auto sent = std::make_shared<ThreadSentMessage>(window, std::move(action));
  {
    KernelLock lock = LockKernel();
    if (!receiver->Receive(sent)) return 0;
  }
  return sent->Wait();
}

void ReleaseAndPublish(KernelLock& lock, WindowRecord& record) {
  // A window being destroyed is not published again, as that could put it back on the desktop
  // after its withdrawal.
  if (!record.IsTopLevel() || record.destroying) {
    lock.unlock();
    return;
  }
  // Raised under the lock because publishing happens outside it: if two threads publish revisions
  // 5 and 6 and 6 arrives first, the late 5 is ignored.
  ++record.revision;
  PublishedWindow published = DescribeWindow(record);
  lock.unlock();
  PublishWindow(published);
  display::NoteWindowsChanged();
}

}  // namespace platform::user
