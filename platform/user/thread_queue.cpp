/*
 * Keeps a message queue for each thread that asks for one, from first use until the thread ends.
 * Posts, sends and input are stored, marked in newBits and announced to waiters; hover, quit,
 * paint and timer messages are made up only when TakeMessage looks for them. TakeMessage answers
 * sent messages first, then tries posted messages, input, hover, quit, paint and timers in that
 * order. The ThreadQueue methods take no lock themselves and rely on the caller holding the kernel
 * lock, while HandleIncomingSends, WaitOnQueue and TakeMessage take it themselves and release it
 * around each delivery, so they are called without it.
 */
#include "platform/user/thread_queue.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/kernel/clock.h"
#include "platform/kernel/thread_end.h"
#include "platform/user/desktop.h"
#include "platform/user/input_state.h"
#include "platform/user/top_level_windows.h"
#include "platform/user/ui_watch.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_painting.h"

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
  // -1 selects messages posted to the thread itself, which have a null window.
  if (filter.window == reinterpret_cast<HWND>(-1)) return window == nullptr;
  return window && IsSameOrDescendant(window, filter.window);
}

bool Accepts(const MessageFilter& filter, const MSG& message) {
  return filter.AcceptsNumber(message.message) && AcceptsWindow(filter, message.hwnd);
}

bool AcceptsTimer(const MessageFilter& filter, const QueueTimer& timer) {
  return filter.AcceptsNumber(WM_TIMER) && AcceptsWindow(filter, timer.window);
}

// The QS_ bit an input message counts under.
UINT InputBit(UINT message) {
  if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) return QS_MOUSEMOVE;
  if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
  if (message == WM_TOUCH) return QS_TOUCH;
  if (message >= WM_POINTERUPDATE && message <= WM_POINTERCAPTURECHANGED) return QS_POINTER;
  return QS_MOUSEBUTTON;
}

// The window whose hover is due to come through this queue, or null.
HWND HoverWindow(const ThreadQueue& queue) {
  // Input() is shared between threads, so the queue comparison below keeps a hover from showing up
  // in a thread that does not own the window.
  const MouseTracking& tracking = Input().tracking;
  if (!(tracking.flags & TME_HOVER)) return nullptr;
  auto record = FindWindowRecord(tracking.window);
  return record && record->queue.get() == &queue ? record->handle : nullptr;
}

bool HoverDue(const ThreadQueue& queue, uint64_t now) {
  return HoverWindow(queue) && Input().tracking.hoverDue <= now;
}

bool AcceptsHover(const ThreadQueue& queue, const MessageFilter& filter, uint64_t now) {
  return HoverDue(queue, now) && filter.AcceptsNumber(WM_MOUSEHOVER) &&
         AcceptsWindow(filter, Input().tracking.window);
}

// A window of the queue that WM_PAINT is due for and `filter` accepts; forgets the windows
// that have nothing to paint any more.
HWND WindowToPaint(const ThreadQueue& queue, const MessageFilter* filter) {
  for (HWND window : queue.needsPaint) {
    auto record = FindWindowRecord(window);
    if (!record || !WantsPaintMessage(*record)) continue;
    if (filter && !(filter->AcceptsNumber(WM_PAINT) && AcceptsWindow(*filter, window))) continue;
    return window;
  }
  return nullptr;
}

// Drops windows that are gone or have nothing left to update. One that still has an update region
// but does not want WM_PAINT now stays listed, so it can be painted later without another
// NeedPaint.
void ForgetPainted(ThreadQueue& queue) {
  std::erase_if(queue.needsPaint, [](HWND window) {
    auto record = FindWindowRecord(window);
    return !record || record->update.empty();
  });
}

// Ends the thread's queue when the thread ends: its windows go without messages (the thread
// that would handle them is gone) and whoever waits on a message sent to it gets 0.
class QueueOwner {
 public:
  // After the thread-end hook has run, this finds queue_ null and does nothing, unless Get has
  // made a new queue since.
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
    std::vector<HWND> dropped;
    {
      KernelLock lock = LockKernel();
      // Other threads may still hold this queue through a shared_ptr. Set under the same lock as
      // the swap below, the flag makes Receive refuse later sends, so none is left without an
      // answer.
      queue_->ended = true;
      // Moved out because Complete must run without the kernel lock.
      unanswered.swap(queue_->incoming);
      for (const auto& record : AllWindowRecords()) {
        if (record->queue != queue_) continue;
        dropped.push_back(record->handle);
        if (record->IsTopLevel()) published.push_back(record->handle);
        RemoveWindowRecord(record->handle);
      }
      std::lock_guard<std::mutex> guard(Queues().lock);
      Queues().queues.erase(queue_->thread_id());
    }
    queue_.reset();
    for (HWND window : dropped) ForgetWindowSurface(window);
    for (HWND window : published) WithdrawWindow(window);
    // Messages that HandleIncomingSends took off were completed there, so each one is still
    // completed exactly once.
    for (const auto& sent : unanswered) sent->Complete(0);
  }

 private:
  static void EndCurrentQueue();

  std::shared_ptr<ThreadQueue> queue_;
};

thread_local QueueOwner t_queue;

void QueueOwner::EndCurrentQueue() { t_queue.End(); }

}  // namespace

// 0 and 0 means no filter. For a reversed range, first 0x200 and last 0x100 accept 0x250 and 0x50
// but not 0x150.
bool MessageFilter::AcceptsNumber(UINT message) const {
  if (first == 0 && last == 0) return true;
  if (first <= last) return message >= first && message <= last;
  // A reversed range accepts what lies outside it, as on Windows.
  return message >= first || message <= last;
}

UINT ThreadQueue::CurrentBits() const {
  UINT bits = 0;
  uint64_t now = ClockNanos();
  // A pending quit or a due hover counts as a posted message although neither is in `posted`.
  if (!posted.empty() || quitRequested || HoverDue(*this, now)) {
    bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  }
  if (!incoming.empty()) bits |= QS_SENDMESSAGE;
  for (const QueuedInput& queued : input) bits |= InputBit(queued.message.message);
  if (WindowToPaint(*this, nullptr)) bits |= QS_PAINT;
  for (const QueueTimer& timer : timers) {
    if (timer.due <= now) bits |= QS_TIMER;
  }
  return bits;
}

UINT ThreadQueue::NewBits() const {
  UINT bits = newBits;
  uint64_t now = ClockNanos();
  for (const QueueTimer& timer : timers) {
    // New means due since the last look: with lastLook 1000, a timer due at 1500 is new at 2000.
    // After a look at 2000 it is still current but no longer new.
    if (timer.due <= now && timer.due > lastLook) bits |= QS_TIMER;
  }
  if (HoverDue(*this, now) && Input().tracking.hoverDue > lastLook) bits |= QS_POSTMESSAGE;
  // Only what is still there counts: a sent message handled meanwhile is no longer new.
  return bits & CurrentBits();
}

// Has to test the same sources with the same filter as TakeMessage. If it said yes where
// TakeMessage finds nothing, GetMessageW would spin; the other way round it would sleep on a
// waiting message.
bool ThreadQueue::HasMessageFor(const MessageFilter& filter) const {
  for (const MSG& message : posted) {
    if (Accepts(filter, message)) return true;
  }
  for (const QueuedInput& queued : input) {
    if (Accepts(filter, queued.message)) return true;
  }
  uint64_t now = ClockNanos();
  if (AcceptsHover(*this, filter, now)) return true;
  if (quitRequested && filter.AcceptsNumber(WM_QUIT)) return true;
  if (WindowToPaint(*this, &filter)) return true;
  for (const QueueTimer& timer : timers) {
    if (timer.due <= now && AcceptsTimer(filter, timer)) return true;
  }
  return false;
}

uint64_t ThreadQueue::NextTimerDue(const MessageFilter& filter) const {
  uint64_t next = kNoDeadline;
  uint64_t now = ClockNanos();
  for (const QueueTimer& timer : timers) {
    // Only times ahead count: at 100, timers due at 90 and 150 give 150. With none ahead the
    // result is kNoDeadline.
    if (timer.due > now && AcceptsTimer(filter, timer)) next = std::min(next, timer.due);
  }
  if (HWND hover = HoverWindow(*this); hover && filter.AcceptsNumber(WM_MOUSEHOVER) &&
                                       AcceptsWindow(filter, hover)) {
    if (Input().tracking.hoverDue > now) next = std::min(next, Input().tracking.hoverDue);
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
  // False means the message was not queued, and this queue will not complete it.
  if (ended) return false;
  incoming.push_back(std::move(sent));
  newBits |= QS_SENDMESSAGE;
  NotifyWaiters();
  return true;
}

void ThreadQueue::PostInput(const QueuedInput& queued) {
  if (ended) return;
  UINT number = queued.message.message;
  bool move = number == WM_MOUSEMOVE || number == WM_NCMOUSEMOVE;
  // A move replaces only the newest entry, and only for the same window and message. Two moves in
  // a row become the later one, but move, click, move stays three, so the click keeps its place.
  if (move && !input.empty() && input.back().message.message == number &&
      input.back().message.hwnd == queued.message.hwnd) {
    input.back() = queued;
  } else {
    input.push_back(queued);
  }
  newBits |= InputBit(number);
  NotifyWaiters();
}

void ThreadQueue::NeedPaint(HWND window) {
  if (std::find(needsPaint.begin(), needsPaint.end(), window) == needsPaint.end()) {
    needsPaint.push_back(window);
  }
  // Set even for a window already listed, so that a further request counts as new.
  newBits |= QS_PAINT;
  NotifyWaiters();
}

// The queue belongs to the calling thread and its owner lets go of it when the thread ends; code
// that may outlast the thread needs CurrentQueueShared.
ThreadQueue& CurrentQueue() { return *t_queue.Get(); }

std::shared_ptr<ThreadQueue> CurrentQueueShared() { return t_queue.Get(); }

// Null for a thread that has made no queue or has ended. The queue may still end after this
// returns, which is why Post and Receive check `ended`.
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
      // Taken off before delivery, one at a time: the lock is free while the procedure runs, and
      // that procedure may itself wait and come back here for the next message.
      sent = std::move(queue.incoming.front());
      queue.incoming.pop_front();
    }
    sent->Complete(sent->Deliver());
    handled = true;
  }
}

QueueWaitEnd WaitOnQueue(ThreadQueue& queue, std::span<WaitSource* const> others, uint64_t deadline,
                         WaitCondition ready, bool sendsEnd) {
  watch::QueueVisit visit;
  std::vector<WaitSource*> sources(others.begin(), others.end());
  sources.push_back(&queue);
  for (;;) {
    KernelLock lock = LockKernel();
    // Incoming sends wake the wait whatever `ready` says, so a thread blocked here still answers
    // other threads.
    WaitEnd end =
        WaitUntil(lock, sources, deadline, [&] { return !queue.incoming.empty() || ready(); });
    if (end == WaitEnd::kDeadlinePassed) return QueueWaitEnd::kDeadlinePassed;
    // Ready holds only at this check, as the lock goes on return; callers have to look again.
    if (queue.incoming.empty()) return QueueWaitEnd::kReady;
    lock.unlock();
    HandleIncomingSends(queue);
    // Otherwise the wait resumes with the same absolute deadline, so time spent on sends does not
    // lengthen it.
    if (sendsEnd) return QueueWaitEnd::kSentHandled;
  }
}

bool TakeMessage(ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG& message) {
  watch::QueueVisit visit;
  HandleIncomingSends(queue);
  KernelLock lock = LockKernel();
  uint64_t now = ClockNanos();
  // Cleared even when the filter accepts nothing: a message left behind stays in CurrentBits, but
  // WaitMessage no longer returns for it.
  queue.newBits = 0;
  queue.lastLook = now;

  auto posted = std::find_if(queue.posted.begin(), queue.posted.end(),
                             [&](const MSG& candidate) { return Accepts(filter, candidate); });
  if (posted != queue.posted.end()) {
    message = *posted;
    if (remove) {
      watch::TakenPosted(message);
      // A posted key message carries no character of a keyboard layout.
      if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) queue.keyCharacter = 0;
      queue.posted.erase(posted);
    }
    return true;
  }

  auto input = std::find_if(queue.input.begin(), queue.input.end(), [&](const QueuedInput& q) {
    return Accepts(filter, q.message);
  });
  if (input != queue.input.end()) {
    message = input->message;
    if (remove) {
      // The thread's key state advances only with the input it removes, so it matches the messages
      // taken so far rather than the keys held down now.
      queue.keyState = input->keys;
      if (input->message.message >= WM_KEYFIRST && input->message.message <= WM_KEYLAST) {
        queue.keyCharacter = input->character;
      }
      if (input->pointer) queue.pointerFrames[input->pointer->info().pointerId] = *input->pointer;
      queue.input.erase(input);
    }
    return true;
  }

  // Built from the present cursor and keys, not from those at the moment the hover fell due.
  if (AcceptsHover(queue, filter, now)) {
    MouseTracking& tracking = Input().tracking;
    message = MSG{tracking.window,
                  WM_MOUSEHOVER,
                  MouseKeyFlags(Input().keys),
                  PointToParam(ScreenToClientPoint(tracking.window, Input().cursor)),
                  static_cast<DWORD>(now / kNanosPerMilli),
                  Input().cursor};
    // A hover comes once per request; a look without removal leaves it due.
    if (remove) tracking.flags &= ~static_cast<DWORD>(TME_HOVER);
    return true;
  }

  // Quit waits behind posted messages and input, so those the filter accepts are still delivered
  // first, even if posted after the quit request.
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

  ForgetPainted(queue);
  if (HWND window = WindowToPaint(queue, &filter)) {
    // `remove` plays no part here: WM_PAINT comes back on each call for as long as the window
    // still wants painting.
    message = MSG{window, WM_PAINT, 0, 0, static_cast<DWORD>(now / kNanosPerMilli), {}};
    return true;
  }

  QueueTimer* due = nullptr;
  for (QueueTimer& timer : queue.timers) {
    if (timer.due > now || !AcceptsTimer(filter, timer)) continue;
    // The timer overdue longest goes first, so one with a short period cannot starve the others.
    if (!due || timer.due < due->due) due = &timer;
  }
  if (!due) return false;
  message = MSG{due->window,
                WM_TIMER,
                due->id,
                reinterpret_cast<LPARAM>(due->procedure),
                static_cast<DWORD>(now / kNanosPerMilli),
                {}};
  // Counted from now, not from the missed time: with a period of 10 ms, a timer due at 100 and
  // taken at 135 is next due at 145, and the ticks missed between are merged into one.
  if (remove) due->due = now + uint64_t{due->period} * kNanosPerMilli;
  return true;
}

}  // namespace platform::user
