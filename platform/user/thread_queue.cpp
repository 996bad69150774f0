#include "platform/user/thread_queue.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/kernel/clock.h"
#include "platform/kernel/thread_end.h"
#include "platform/user/desktop.h"
#include "platform/user/top_level_windows.h"

namespace platform::user {
namespace {

constexpr uint64_t kNanosPerMilli = 1'000'000;

// The queues of this process's threads, by thread id. Their own lock lets a thread make its
// queue whether or not it holds the kernel lock; it is taken after the kernel lock, never
// before.
struct QueueTable {
  std::mutex lock;
  std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
};

QueueTable& Queues() {
  static auto* table = new QueueTable;  // used by threads that end after static destructors
  return *table;
}

bool AcceptsWindow(const MessageFilter& filter, HWND window) {
  if (!filter.window) return true;
  if (filter.window == reinterpret_cast<HWND>(-1)) return window == nullptr;
  return window && IsSameOrDescendant(window, filter.window);
}

bool Accepts(const MessageFilter& filter, const MSG& message) {
  return filter.AcceptsNumber(message.message) && AcceptsWindow(filter, message.hwnd);
}

bool AcceptsTimer(const MessageFilter& filter, const QueueTimer& timer) {
  return filter.AcceptsNumber(WM_TIMER) && AcceptsWindow(filter, timer.window);
}

// Ends the thread's queue when the thread ends: its windows go without messages (the thread
// that would handle them is gone) and whoever waits on a message sent to it gets 0.
class QueueOwner {
 public:
  ~QueueOwner() { End(); }

  const std::shared_ptr<ThreadQueue>& Get() {
    if (!queue_) {
      AddThreadEndHook(&EndCurrentQueue);
      queue_ = std::make_shared<ThreadQueue>(GetCurrentThreadId());
      std::lock_guard<std::mutex> guard(Queues().lock);
      Queues().queues[queue_->thread_id()] = queue_;
    }
    return queue_;
  }

  void End() {
    if (!queue_) return;
    std::deque<std::shared_ptr<SentMessage>> unanswered;
    std::vector<HWND> published;
    {
      KernelLock lock = LockKernel();
      queue_->ended = true;
      unanswered.swap(queue_->incoming);
      for (const auto& record : AllWindowRecords()) {
        if (record->queue != queue_) continue;
        if (record->IsTopLevel()) published.push_back(record->handle);
        RemoveWindowRecord(record->handle);
      }
      std::lock_guard<std::mutex> guard(Queues().lock);
      Queues().queues.erase(queue_->thread_id());
    }
    queue_.reset();
    for (HWND window : published) WithdrawWindow(window);
    for (const auto& sent : unanswered) sent->Complete(0);
  }

 private:
  static void EndCurrentQueue();

  std::shared_ptr<ThreadQueue> queue_;
};

thread_local QueueOwner t_queue;

void QueueOwner::EndCurrentQueue() { t_queue.End(); }

}  // namespace

bool MessageFilter::AcceptsNumber(UINT message) const {
  if (first == 0 && last == 0) return true;
  if (first <= last) return message >= first && message <= last;
  // A reversed range accepts what lies outside it, as on Windows.
  return message >= first || message <= last;
}

UINT ThreadQueue::CurrentBits() const {
  UINT bits = 0;
  if (!posted.empty() || quitRequested) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (!incoming.empty()) bits |= QS_SENDMESSAGE;
  uint64_t now = ClockNanos();
  for (const QueueTimer& timer : timers) {
    if (timer.due <= now) bits |= QS_TIMER;
  }
  return bits;
}

UINT ThreadQueue::NewBits() const {
  UINT bits = newBits;
  uint64_t now = ClockNanos();
  for (const QueueTimer& timer : timers) {
    if (timer.due <= now && timer.due > lastLook) bits |= QS_TIMER;
  }
  // Only what is still there counts: a sent message handled meanwhile is no longer new.
  return bits & CurrentBits();
}

bool ThreadQueue::HasMessageFor(const MessageFilter& filter) const {
  for (const MSG& message : posted) {
    if (Accepts(filter, message)) return true;
  }
  if (quitRequested && filter.AcceptsNumber(WM_QUIT)) return true;
  uint64_t now = ClockNanos();
  for (const QueueTimer& timer : timers) {
    if (timer.due <= now && AcceptsTimer(filter, timer)) return true;
  }
  return false;
}

uint64_t ThreadQueue::NextTimerDue(const MessageFilter& filter) const {
  uint64_t next = kNoDeadline;
  uint64_t now = ClockNanos();
  for (const QueueTimer& timer : timers) {
    if (timer.due > now && AcceptsTimer(filter, timer)) next = std::min(next, timer.due);
  }
  return next;
}

bool ThreadQueue::Post(const MSG& message) {
  if (ended) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
  }
  if (posted.size() >= USER_POSTED_MESSAGE_LIMIT) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
  }
  posted.push_back(message);
  newBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  NotifyWaiters();
  return true;
}

bool ThreadQueue::Receive(std::shared_ptr<SentMessage> sent) {
  if (ended) return false;
  incoming.push_back(std::move(sent));
  newBits |= QS_SENDMESSAGE;
  NotifyWaiters();
  return true;
}

ThreadQueue& CurrentQueue() { return *t_queue.Get(); }

std::shared_ptr<ThreadQueue> CurrentQueueShared() { return t_queue.Get(); }

std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId) {
  std::lock_guard<std::mutex> guard(Queues().lock);
  auto it = Queues().queues.find(threadId);
  return it == Queues().queues.end() ? nullptr : it->second;
}

bool HandleIncomingSends(ThreadQueue& queue) {
  bool handled = false;
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      KernelLock lock = LockKernel();
      if (queue.incoming.empty()) return handled;
      sent = std::move(queue.incoming.front());
      queue.incoming.pop_front();
    }
    sent->Complete(sent->Deliver());
    handled = true;
  }
}

QueueWaitEnd WaitOnQueue(ThreadQueue& queue, std::span<WaitSource* const> others, uint64_t deadline,
                         WaitCondition ready, bool sendsEnd) {
  std::vector<WaitSource*> sources(others.begin(), others.end());
  sources.push_back(&queue);
  for (;;) {
    KernelLock lock = LockKernel();
    WaitEnd end =
        WaitUntil(lock, sources, deadline, [&] { return !queue.incoming.empty() || ready(); });
    if (end == WaitEnd::kDeadlinePassed) return QueueWaitEnd::kDeadlinePassed;
    if (queue.incoming.empty()) return QueueWaitEnd::kReady;
    lock.unlock();
    HandleIncomingSends(queue);
    if (sendsEnd) return QueueWaitEnd::kSentHandled;
  }
}

bool TakeMessage(ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG& message) {
  HandleIncomingSends(queue);
  KernelLock lock = LockKernel();
  uint64_t now = ClockNanos();
  queue.newBits = 0;
  queue.lastLook = now;

  auto posted = std::find_if(queue.posted.begin(), queue.posted.end(),
                             [&](const MSG& candidate) { return Accepts(filter, candidate); });
  if (posted != queue.posted.end()) {
    message = *posted;
    if (remove) queue.posted.erase(posted);
    return true;
  }

  if (queue.quitRequested && filter.AcceptsNumber(WM_QUIT)) {
    message = MSG{nullptr,
                  WM_QUIT,
                  static_cast<WPARAM>(queue.quitCode),
                  0,
                  static_cast<DWORD>(now / kNanosPerMilli),
                  {}};
    if (remove) queue.quitRequested = false;
    return true;
  }

  QueueTimer* due = nullptr;
  for (QueueTimer& timer : queue.timers) {
    if (timer.due > now || !AcceptsTimer(filter, timer)) continue;
    if (!due || timer.due < due->due) due = &timer;
  }
  if (!due) return false;
  message = MSG{due->window,
                WM_TIMER,
                due->id,
                reinterpret_cast<LPARAM>(due->procedure),
                static_cast<DWORD>(now / kNanosPerMilli),
                {}};
  if (remove) due->due = now + uint64_t{due->period} * kNanosPerMilli;
  return true;
}

}  // namespace platform::user
