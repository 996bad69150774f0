/*
 * Funnels the four public posts into Enqueue; they differ only in the delay and in whether the
 * task may run inside a nested loop. The loop pointer is read and cleared under the same lock.
 */
#include "base/message_loop_proxy.h"

#include "base/message_loop.h"

namespace zbase {

bool MessageLoopProxy::PostTask(Task task) { return Enqueue(std::move(task), TimeDelta(), true); }

bool MessageLoopProxy::PostTaskAfter(Task task, TimeDelta delay) {
  return Enqueue(std::move(task), delay, true);
}

bool MessageLoopProxy::PostTopLevelTask(Task task) {
  return Enqueue(std::move(task), TimeDelta(), false);
}

bool MessageLoopProxy::PostTopLevelTaskAfter(Task task, TimeDelta delay) {
  return Enqueue(std::move(task), delay, false);
}

bool MessageLoopProxy::IsOnLoopThread() const {
  AutoLock guard(lock_);
  return loop_ && loop_ == MessageLoop::Current();
}

bool MessageLoopProxy::Enqueue(Task task, TimeDelta delay, bool mayNest) {
  AutoLock guard(lock_);
  if (!loop_) return false;
  // The hand-over happens with the lock still held. Releasing it after the null check would let
  // DetachLoop finish and the loop go away before this call.
  loop_->EnqueueTask(QueuedTask::Make(std::move(task), delay, mayNest));
  return true;
}

void MessageLoopProxy::DetachLoop() {
  AutoLock guard(lock_);
  loop_ = nullptr;
}

}  // namespace zbase
