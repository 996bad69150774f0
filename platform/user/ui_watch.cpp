/*
 * Times how long threads stay away from their queues and how long messages wait, and appends the
 * slow cases to a log. The reporting functions ask Enabled() first, which opens the log on first
 * use; Write depends on that check, because it uses the stream without testing it for null.
 * EnterQueue and LeaveQueue share a per-thread depth and leave time, so they must come in pairs on
 * one thread. The other reports judge a single event from the times handed to them.
 */
#include "platform/user/ui_watch.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace platform::user::watch {
namespace {

constexpr uint64_t kThresholdNanos = 4'000'000;

// The static initialiser runs once per process, so a later change of the variable has no effect.
// An unset or empty variable, or a file that cannot be opened, leaves the log null and the watch
// off.
FILE* Log() {
  static FILE* file = [] {
    const char* path = std::getenv("CORVANTH_UI_WATCH");
    return path && *path ? std::fopen(path, "a") : nullptr;
  }();
  return file;
}

void Write(const char* format, auto... values) {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  std::fprintf(Log(), format, values...);
  std::fflush(Log());
}

long ThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

// Reversed times give 0 instead of wrapping round as unsigned numbers would.
double Millis(uint64_t from, uint64_t to) { return to > from ? (to - from) / 1e6 : 0.0; }

struct ThreadState {
  int depth = 0;           // nested retrievals (a modal loop inside a handler)
  uint64_t leftAt = 0;     // when the thread last left its queue
};
thread_local ThreadState state;

}  // namespace

bool Enabled() { return Log() != nullptr; }

uint64_t Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

void EnterQueue() {
  if (!Enabled()) return;
  const uint64_t now = Now();
  // Only the outermost entry counts, and leftAt is 0 until the thread has left its queue once.
  // Left at 10 ms and back at 15 ms is logged as busy 5.00; an entry at depth 1 or more logs
  // nothing.
  if (state.depth++ == 0 && state.leftAt && now - state.leftAt >= kThresholdNanos) {
    Write("%llu %ld busy %.2f\n", static_cast<unsigned long long>(now), ThreadId(), Millis(state.leftAt, now));
  }
}

void LeaveQueue() {
  if (!Enabled()) return;
  if (state.depth > 0 && --state.depth == 0) state.leftAt = Now();
}

void TakenPosted(const MSG& message) {
  if (!Enabled()) return;
  // Unsigned subtraction stays right when the tick count wraps between post and retrieval.
  const DWORD waited = GetTickCount() - message.time;
  if (waited >= kThresholdNanos / 1'000'000) {
    Write("%llu %ld posted %lu message=0x%x\n", static_cast<unsigned long long>(Now()), ThreadId(),
          static_cast<unsigned long>(waited), message.message);
  }
}

void WaitedForAnswer(uint64_t began, uint64_t ended) {
  if (!Enabled() || ended - began < kThresholdNanos) return;
  Write("%llu %ld answer %.2f\n", static_cast<unsigned long long>(ended), ThreadId(), Millis(began, ended));
}

void AnsweredProcessSend(UINT message, uint64_t accepted, uint64_t locked, uint64_t queued, uint64_t delivering,
                         uint64_t answered) {
  if (!Enabled() || answered - accepted < kThresholdNanos) return;
  Write("%llu %ld send %.2f message=0x%x lock %.2f queue %.2f wait %.2f handle %.2f\n",
        static_cast<unsigned long long>(answered), ThreadId(), Millis(accepted, answered), message,
        Millis(accepted, locked), Millis(locked, queued), Millis(queued, delivering), Millis(delivering, answered));
}

}  // namespace platform::user::watch
