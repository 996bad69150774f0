/*
 * Runs delayed and repeating callbacks on the thread that owns a message-only window. AddTimer
 * pushes a task onto a heap ordered by due time and makes sure the fast timer is running. Each
 * timer tick posts a message, WindowProc passes it to Poll, and Poll runs what is due, then slows,
 * keeps or stops the timer to suit the next task. The queue has no lock, which is why the timer's
 * own thread does nothing but post.
 */
#include "ui/core/timer_service.h"

#include <mmsystem.h>

#include <algorithm>
#include <atomic>

namespace ui {
namespace {

// The timer window, read by the multimedia timer's thread.
std::atomic<HWND> g_timerWindow{nullptr};

int64_t CounterNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// std::push_heap keeps the largest element on top; "later" is larger here.
bool RunsLater(const TimerTask& a, const TimerTask& b) {
  // Reversing the order puts the earliest due task on top; on equal ticks the lower sequence,
  // pushed first, wins.
  if (a.dueTick != b.dueTick) return a.dueTick > b.dueTick;
  return a.sequence > b.sequence;
}

}  // namespace

TimerService& TimerService::Instance() {
  static TimerService* service = new TimerService;  // lives until the process ends
  return *service;
}

TimerService::TimerService() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // Poll divides by the frequency, so it must not be 0.
  frequency_ = frequency.QuadPart > 0 ? frequency.QuadPart : 1;

  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &TimerService::WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kTimerWindowClass;
  RegisterClassExW(&windowClass);
  window_ = CreateWindowExW(0, kTimerWindowClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  g_timerWindow = window_;
}

TimerService::~TimerService() { StopTimer(); }

bool TimerService::AddTimer(const std::weak_ptr<zbase::WeakFlag>& weakFlag, std::function<void()> callback,
                            uint32_t milliseconds, int32_t repeatCount) {
  TimerTask task;
  task.callback = std::move(callback);
  // Milliseconds to counter ticks: at 10,000,000 ticks a second, 16 ms is 160,000 ticks.
  task.interval = static_cast<int64_t>(milliseconds) * frequency_ / 1000;
  task.repeatCount = repeatCount;
  task.dueTick = CounterNow() + task.interval;
  task.weakFlag = weakFlag;
  Push(std::move(task));
  // The fast timer starts even for a distant task; the next Poll sees the wait and slows it down.
  if (timerId_ == 0 || !fastTimer_) StartTimer(kFastTimerMilliseconds, true);
  return true;
}

void TimerService::Poll() {
  const int64_t now = CounterNow();
  // Tasks pushed from here on get this sequence or a higher one, which marks them as belonging to
  // a later poll.
  const uint64_t firstOfThisPoll = nextSequence_;
  while (!queue_.empty()) {
    const TimerTask& top = queue_.front();
    const int64_t wait = top.dueTick - now;
    // Stopping at the top is enough: a task pushed during this poll is due no earlier than now,
    // and ties go to the lower sequence, so no older due task can lie beneath it.
    if (wait > 0 || top.sequence >= firstOfThisPoll) {
      if (wait < frequency_) {
        if (timerId_ == 0 || !fastTimer_) StartTimer(kFastTimerMilliseconds, true);
      } else {
        // The 2 ms extra lets the tick land after the due time: a wait of 2.5 seconds gives 2502
        // ms.
        StartTimer(static_cast<UINT>(static_cast<double>(wait) * 1000 / static_cast<double>(frequency_) + 2), false);
      }
      return;
    }
    // The task leaves the heap before its callback runs, because the callback may call AddTimer
    // and change the queue. The reference top is invalid from here on.
    TimerTask task = PopTop();
    if (task.weakFlag.expired()) continue;  // the owner is gone: dropped, never repeated
    task.callback();
    int32_t next;
    if (task.repeatCount == -1) {
      next = -1;
    } else if (task.repeatCount >= 2) {
      next = task.repeatCount - 1;
    } else {
      continue;
    }
    task.repeatCount = next;
    // Counted from this poll's time, not from the old due time, so runs missed during a stall are
    // not made up in a burst.
    task.dueTick = now + task.interval;
    Push(std::move(task));
  }
  StopTimer();
}

LRESULT CALLBACK TimerService::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TimerPollMessage) {
    Instance().Poll();
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void CALLBACK TimerService::OnMultimediaTimer(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  if (HWND window = g_timerWindow.load()) PostMessageW(window, TimerPollMessage, 0, 0);
}

void TimerService::Push(TimerTask task) {
  task.sequence = nextSequence_++;
  queue_.push_back(std::move(task));
  std::push_heap(queue_.begin(), queue_.end(), RunsLater);
}

TimerTask TimerService::PopTop() {
  std::pop_heap(queue_.begin(), queue_.end(), RunsLater);
  TimerTask task = std::move(queue_.back());
  queue_.pop_back();
  return task;
}

void TimerService::StartTimer(UINT milliseconds, bool fast) {
  // One id is kept, so the old periodic timer must be killed first or it would go on posting with
  // nothing left to stop it.
  if (timerId_ != 0) timeKillEvent(timerId_);
  timerId_ = timeSetEvent(milliseconds, 1, &TimerService::OnMultimediaTimer, 0, TIME_PERIODIC);
  fastTimer_ = fast;
}

void TimerService::StopTimer() {
  if (timerId_ != 0) timeKillEvent(timerId_);
  timerId_ = 0;
}

}  // namespace ui
