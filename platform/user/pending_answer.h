// The sending thread's side of a send to another thread or process: it sleeps on its own
// queue until the answer comes, handling the messages sent to it meanwhile, so that two
// threads (or processes) sending to each other never deadlock.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "platform/user/thread_queue.h"

namespace platform::user {

class PendingAnswer {
 public:
  // For the calling thread, which will wait.
  PendingAnswer() : sender_(CurrentQueueShared()) {}
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;

  // Any thread, once; without the kernel lock.
  void Answer(LRESULT result);
  // The sending thread; without the kernel lock.
  LRESULT Wait();

 private:
  // Most answers come within microseconds, much sooner than a sleeping thread wakes: the
  // sender watches for one briefly before it sleeps.
  void SpinForAnswer() const;

  const std::shared_ptr<ThreadQueue> sender_;
  bool answered_ = false;                  // under the kernel lock
  std::atomic<bool> answeredFlag_{false};  // answered_, for the spin that reads it unlocked
  LRESULT result_ = 0;
};

}  // namespace platform::user
