// Multimedia timers: timeSetEvent and timeKillEvent. One thread per process calls every
// timer's callback, as winmm's timer thread does; it starts with the first timer and ends
// when none is left, so a process without timers keeps no thread.
#include <mmsystem.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/wait.h"

namespace platform {
namespace {

constexpr uint64_t kNanosPerMilli = 1'000'000;

struct MultimediaTimer {
  UINT id = 0;
  uint64_t period = 0;  // nanoseconds
  uint64_t due = 0;     // platform clock reading
  bool periodic = false;
  LPTIMECALLBACK callback = nullptr;
  DWORD_PTR user = 0;
};

// Everything below is under the kernel lock.
struct TimerTable {
  WaitSource changed;
  std::vector<MultimediaTimer> timers;
  UINT nextId = 1;
  bool threadRunning = false;
  UINT runningId = 0;  // the timer whose callback runs now
  std::thread::id threadId;
};

TimerTable& Table() {
  static TimerTable* table = new TimerTable;  // outlives the timer thread at exit
  return *table;
}

std::vector<MultimediaTimer>::iterator Earliest(TimerTable& table) {
  return std::min_element(table.timers.begin(), table.timers.end(),
                          [](const MultimediaTimer& a, const MultimediaTimer& b) { return a.due < b.due; });
}

void RunTimerThread() {
  TimerTable& table = Table();
  KernelLock lock = LockKernel();
  table.threadId = std::this_thread::get_id();
  for (;;) {
    if (table.timers.empty()) {
      table.threadRunning = false;
      return;
    }
    uint64_t deadline = Earliest(table)->due;
    size_t count = table.timers.size();
    WaitSource* sources[] = {&table.changed};
    // Wake when the set of timers changes (a new earlier one) or the earliest falls due.
    WaitUntil(lock, sources, deadline, [&] {
      return table.timers.size() != count || (!table.timers.empty() && Earliest(table)->due < deadline);
    });
    uint64_t now = ClockNanos();
    auto due = Earliest(table);
    if (due == table.timers.end() || due->due > now) continue;
    MultimediaTimer fired = *due;
    if (fired.periodic) {
      due->due += due->period;
      if (due->due <= now) due->due = now + due->period;
    } else {
      table.timers.erase(due);
    }
    table.runningId = fired.id;
    lock.unlock();
    fired.callback(fired.id, 0, fired.user, 0, 0);
    lock.lock();
    table.runningId = 0;
    table.changed.NotifyWaiters();
  }
}

}  // namespace
}  // namespace platform

using platform::KernelLock;
using platform::LockKernel;

MMRESULT WINAPI timeSetEvent(UINT delay, UINT /*resolution*/, LPTIMECALLBACK callback, DWORD_PTR user, UINT kind) {
  if (delay == 0 || !callback) return 0;
  platform::TimerTable& table = platform::Table();
  KernelLock lock = LockKernel();
  platform::MultimediaTimer timer;
  timer.id = table.nextId++;
  timer.period = uint64_t{delay} * platform::kNanosPerMilli;
  timer.due = platform::ClockNanos() + timer.period;
  timer.periodic = (kind & TIME_PERIODIC) != 0;
  timer.callback = callback;
  timer.user = user;
  table.timers.push_back(timer);
  table.changed.NotifyWaiters();
  if (!table.threadRunning) {
    table.threadRunning = true;
    std::thread(platform::RunTimerThread).detach();
  }
  return timer.id;
}

MMRESULT WINAPI timeKillEvent(UINT timerId) {
  platform::TimerTable& table = platform::Table();
  KernelLock lock = LockKernel();
  auto it = std::find_if(table.timers.begin(), table.timers.end(),
                         [&](const platform::MultimediaTimer& t) { return t.id == timerId; });
  bool found = it != table.timers.end();
  if (found) table.timers.erase(it);
  table.changed.NotifyWaiters();
  if (table.runningId == timerId && table.threadId != std::this_thread::get_id()) {
    platform::WaitSource* sources[] = {&table.changed};
    platform::WaitUntil(lock, sources, platform::kNoDeadline, [&] { return table.runningId != timerId; });
  } else if (!found) {
    return MMSYSERR_INVALPARAM;
  }
  return TIMERR_NOERROR;
}
