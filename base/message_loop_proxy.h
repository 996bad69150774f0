// The handle through which any thread posts to a loop. It outlives its loop: once the loop is
// destroyed every post returns false and the task is destroyed without running. A post either
// completes before the loop detaches or fails after it, because both take the proxy's lock.
#pragma once

#include "base/lock.h"
#include "base/task.h"
#include "base/time_delta.h"

namespace zbase {

class MessageLoop;

class MessageLoopProxy {
 public:
  MessageLoopProxy(const MessageLoopProxy&) = delete;
  MessageLoopProxy& operator=(const MessageLoopProxy&) = delete;

  bool PostTask(Task task);
  // A delay of exactly 0 posts an immediate task; any other delay, also a negative one (due in
  // the past), a delayed task.
  bool PostTaskAfter(Task task, TimeDelta delay);
  bool PostTopLevelTask(Task task);
  bool PostTopLevelTaskAfter(Task task, TimeDelta delay);

  // True on the loop's own thread while the loop lives.
  bool IsOnLoopThread() const;

 private:
  friend class MessageLoop;

  explicit MessageLoopProxy(MessageLoop* loop) : loop_(loop) {}
  bool Enqueue(Task task, TimeDelta delay, bool mayNest);
  // Called by the loop's destructor.
  void DetachLoop();

  mutable Lock lock_;
  MessageLoop* loop_;
};

}  // namespace zbase
