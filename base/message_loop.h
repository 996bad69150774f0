// A thread's task loop. Work crosses threads only as tasks posted into another thread's loop;
// the loop runs them one at a time on its own thread: immediate tasks in posting order (one
// order over all posting threads), delayed tasks by due time, equal due times in the order they
// reached the loop.
//
// Threads: a loop is created, run and destroyed on one thread. Other threads never hold a loop
// pointer; they post through its MessageLoopProxy (usually found with
// ThreadRegistry::FindLoopProxy). Everything here except the posting operations and
// EnqueueTask is for the loop's own thread.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "base/lock.h"
#include "base/message_pump.h"
#include "base/queued_task.h"
#include "base/task.h"
#include "base/time_delta.h"

namespace zbase {

class MessageDispatcher;
class MessageLoopProxy;

class MessageLoop : public MessagePump::Delegate {
 public:
  enum Kind {
    kDefault = 0,  // tasks only, DefaultMessagePump
    kUI = 1,       // tasks interleaved with the thread's window messages
    kIO = 2,       // tasks interleaved with I/O completions
    kCustom = 3,   // a loop made by the thread's own factory
  };

  // One per running Run, on the stack of the code that runs the loop.
  struct RunLevel {
    int depth = 1;  // 1 for the outermost run
    bool quitRequested = false;
    MessageDispatcher* dispatcher = nullptr;
  };

  // A plain task loop driven by a DefaultMessagePump. Becomes the calling thread's current loop.
  MessageLoop();
  // Destroys every pending task without running it; later posts through the proxy fail.
  ~MessageLoop() override;
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // The calling thread's loop, or null.
  static MessageLoop* Current();

  Kind kind() const { return kind_; }
  const std::shared_ptr<MessageLoopProxy>& proxy() const { return proxy_; }

  // As the proxy's posts: a delay of exactly 0 is an immediate task.
  void PostTask(Task task);
  void PostTaskAfter(Task task, TimeDelta delay);
  // Top-level tasks run only in the outermost run: met inside a nested run, they wait until the
  // loop is idle at depth 1.
  void PostTopLevelTask(Task task);
  void PostTopLevelTaskAfter(Task task, TimeDelta delay);
  // Any thread. Wakes the pump only when the incoming queue was empty: one wake per batch.
  void EnqueueTask(QueuedTask record);

  // Runs the pump under a new run level until that level is told to quit (QuitWhenIdle) and
  // nothing is ready to run.
  void Run(MessageDispatcher* dispatcher = nullptr);
  // Ends the innermost run once it has run every ready task; delayed tasks that are not yet
  // due do not keep it alive.
  void QuitWhenIdle();
  const RunLevel* run_level() const { return runLevel_; }

  // Destroys every queued task except those still in the incoming queue; true when the
  // delayed heap held tasks.
  bool DiscardPendingTasks();

  // MessagePump::Delegate
  bool RunReadyTask() override;
  bool RunDueTask(int64_t& nextDue) override;
  bool RunIdleTask() override;

 protected:
  // For loops driven by another pump (window messages, completion ports).
  MessageLoop(Kind kind, std::shared_ptr<MessagePump> pump);
  MessagePump& pump() { return *pump_; }

 private:
  void RefillWorkQueue();
  void AddToDelayedHeap(QueuedTask record);
  QueuedTask TakeEarliestDelayed();
  bool RunsNow(const QueuedTask& record) const;
  void ExecuteTask(QueuedTask& record);
  int Depth() const { return runLevel_ ? runLevel_->depth : 1; }

  const Kind kind_;
  RunLevel* runLevel_ = nullptr;
  // Shared so that a poster can wake it outside the incoming lock while the loop goes away.
  const std::shared_ptr<MessagePump> pump_;
  bool nestedTasksAllowed_ = true;  // false exactly while a task runs

  Lock incomingLock_;
  std::deque<QueuedTask> incomingQueue_;  // the only queue other threads touch

  std::deque<QueuedTask> workQueue_;
  std::deque<QueuedTask> deferredQueue_;  // top-level tasks met at a depth above 1
  std::vector<QueuedTask> delayedHeap_;   // earliest (by QueuedTask::operator<) at the front
  uint32_t nextSequence_ = 0;
  int64_t recentNow_ = 0;  // last clock reading taken for the heap; 0 = none held

  std::shared_ptr<MessageLoopProxy> proxy_;
};

}  // namespace zbase
