#include "base/message_loop.h"

#include <algorithm>
#include <functional>

#include "base/clock.h"
#include "base/default_message_pump.h"
#include "base/message_loop_proxy.h"
#include "base/thread_local_pointer.h"
#include "base/win_message_pump.h"

namespace zbase {
namespace {

// Destroying a task destroys what it holds, which may post new tasks; the purge at the loop's
// end repeats, but never more often than this.
constexpr int kPurgePasses = 100;

const ThreadLocalPointer<MessageLoop>& CurrentSlot() {
  static auto* slot = new ThreadLocalPointer<MessageLoop>;  // lives until the process ends
  return *slot;
}

// std::*_heap build max-heaps; "greater" puts the earliest task at the front.
bool RunsLater(const QueuedTask& a, const QueuedTask& b) { return b < a; }

}  // namespace

MessageLoop::MessageLoop() : MessageLoop(kDefault, std::make_shared<DefaultMessagePump>()) {}

MessageLoop::MessageLoop(Kind kind, std::shared_ptr<MessagePump> pump)
    : kind_(kind), pump_(std::move(pump)), proxy_(new MessageLoopProxy(this)) {
  CurrentSlot().Set(this);
}

MessageLoop::~MessageLoop() {
  for (int pass = 0; pass < kPurgePasses; ++pass) {
    RefillWorkQueue();
    if (workQueue_.empty() && deferredQueue_.empty() && delayedHeap_.empty()) break;
    DiscardPendingTasks();
  }
  proxy_->DetachLoop();
  proxy_.reset();
  if (CurrentSlot().Get() == this) CurrentSlot().Set(nullptr);
}

MessageLoop* MessageLoop::Current() { return CurrentSlot().Get(); }

void MessageLoop::PostTask(Task task) {
  EnqueueTask(QueuedTask::Make(std::move(task), TimeDelta(), true));
}

void MessageLoop::PostTaskAfter(Task task, TimeDelta delay) {
  EnqueueTask(QueuedTask::Make(std::move(task), delay, true));
}

void MessageLoop::PostTopLevelTask(Task task) {
  EnqueueTask(QueuedTask::Make(std::move(task), TimeDelta(), false));
}

void MessageLoop::PostTopLevelTaskAfter(Task task, TimeDelta delay) {
  EnqueueTask(QueuedTask::Make(std::move(task), delay, false));
}

void MessageLoop::EnqueueTask(QueuedTask record) {
  std::shared_ptr<MessagePump> pump;
  {
    AutoLock guard(incomingLock_);
    bool wasEmpty = incomingQueue_.empty();
    incomingQueue_.push_back(std::move(record));
    // A non-empty queue means the pump has already been woken for this batch.
    if (!wasEmpty) return;
    pump = pump_;
  }
  pump->Wake();
}

void MessageLoop::Run(MessageDispatcher* dispatcher) {
  RunLevel level;
  level.depth = runLevel_ ? runLevel_->depth + 1 : 1;
  level.dispatcher = dispatcher;
  RunLevel* enclosing = runLevel_;
  runLevel_ = &level;
  // Only the window-message pump has messages to hand to a dispatcher.
  auto* windowPump =
      kind_ == kUI && dispatcher ? dynamic_cast<WinMessagePump*>(pump_.get()) : nullptr;
  if (windowPump) {
    windowPump->RunWithDispatcher(this, dispatcher);
  } else {
    pump_->Run(this);
  }
  runLevel_ = enclosing;
}

void MessageLoop::QuitWhenIdle() {
  if (runLevel_) runLevel_->quitRequested = true;
}

bool MessageLoop::DiscardPendingTasks() {
  while (!workQueue_.empty()) {
    QueuedTask record = std::move(workQueue_.front());
    workQueue_.pop_front();
    if (record.dueTime != 0) {
      record.sequence = static_cast<int32_t>(nextSequence_++);
      delayedHeap_.push_back(std::move(record));
      std::push_heap(delayedHeap_.begin(), delayedHeap_.end(), RunsLater);
    }
  }
  deferredQueue_.clear();
  bool heldDelayed = !delayedHeap_.empty();
  while (!delayedHeap_.empty()) TakeEarliestDelayed();
  return heldDelayed;
}

bool MessageLoop::RunReadyTask() {
  if (!nestedTasksAllowed_) return false;
  RefillWorkQueue();
  // Runs at most one immediate task, but moves every delayed task met on the way to the heap.
  while (!workQueue_.empty()) {
    QueuedTask record = std::move(workQueue_.front());
    workQueue_.pop_front();
    if (record.dueTime != 0) {
      AddToDelayedHeap(std::move(record));
    } else if (RunsNow(record)) {
      ExecuteTask(record);
      return true;
    } else {
      deferredQueue_.push_back(std::move(record));
    }
    RefillWorkQueue();
  }
  return false;
}

bool MessageLoop::RunDueTask(int64_t& nextDue) {
  if (!nestedTasksAllowed_ || delayedHeap_.empty()) {
    recentNow_ = 0;
    nextDue = 0;
    return false;
  }
  int64_t earliest = delayedHeap_.front().dueTime;
  // The clock is read only when the last reading is older than the earliest due time.
  if (recentNow_ < earliest) {
    recentNow_ = NowMicros();
    if (recentNow_ < earliest) {
      nextDue = earliest;
      return false;
    }
  }
  QueuedTask record = TakeEarliestDelayed();
  if (!delayedHeap_.empty()) nextDue = delayedHeap_.front().dueTime;
  if (!RunsNow(record)) {
    deferredQueue_.push_back(std::move(record));
    return false;
  }
  ExecuteTask(record);
  return true;
}

bool MessageLoop::RunIdleTask() {
  if (Depth() == 1 && !deferredQueue_.empty()) {
    QueuedTask record = std::move(deferredQueue_.front());
    deferredQueue_.pop_front();
    ExecuteTask(record);
    return true;
  }
  if (runLevel_ && runLevel_->quitRequested) pump_->Quit();
  return false;
}

void MessageLoop::RefillWorkQueue() {
  if (!workQueue_.empty()) return;
  // One lock per batch: the whole incoming queue changes sides at once.
  AutoLock guard(incomingLock_);
  if (!incomingQueue_.empty()) workQueue_.swap(incomingQueue_);
}

void MessageLoop::AddToDelayedHeap(QueuedTask record) {
  int32_t sequence = static_cast<int32_t>(nextSequence_++);
  int64_t dueTime = record.dueTime;
  record.sequence = sequence;
  delayedHeap_.push_back(std::move(record));
  std::push_heap(delayedHeap_.begin(), delayedHeap_.end(), RunsLater);
  if (delayedHeap_.front().sequence == sequence) pump_->WakeAt(dueTime);
}

QueuedTask MessageLoop::TakeEarliestDelayed() {
  std::pop_heap(delayedHeap_.begin(), delayedHeap_.end(), RunsLater);
  QueuedTask record = std::move(delayedHeap_.back());
  delayedHeap_.pop_back();
  return record;
}

bool MessageLoop::RunsNow(const QueuedTask& record) const { return record.mayNest || Depth() == 1; }

void MessageLoop::ExecuteTask(QueuedTask& record) {
  nestedTasksAllowed_ = false;
  if (record.task) record.task();
  nestedTasksAllowed_ = true;
}

}  // namespace zbase
