/*
 * Keeps the nesting of run levels and turns the next due time into a wait. Each level lives on its
 * runner's stack and gives way to the enclosing one on return, so Quit ends just the innermost.
 */
#include "base/win_message_pump.h"

#include <windows.h>

#include <algorithm>

#include "base/clock.h"

namespace zbase {
namespace {

// The longest finite wait: INFINITE itself means "no limit".
constexpr int64_t kLongestWaitMillis = INFINITE - 1;

}  // namespace

void WinMessagePump::Run(Delegate* delegate) { RunWithDispatcher(delegate, nullptr); }

void WinMessagePump::RunWithDispatcher(Delegate* delegate, Dispatcher* dispatcher) {
  PumpLevel level;
  level.depth = currentLevel_ ? currentLevel_->depth + 1 : 1;
  level.delegate = delegate;
  level.dispatcher = dispatcher;
  PumpLevel* enclosing = currentLevel_;
  currentLevel_ = &level;
  PumpUntilQuit();
  currentLevel_ = enclosing;
}

void WinMessagePump::Quit() {
  if (currentLevel_) currentLevel_->quitRequested = true;
}

int64_t WinMessagePump::MillisUntilDue() const {
  if (nextDue_ == 0) return -1;
  int64_t remaining = nextDue_ - NowMicros();
  if (remaining < 0) return 0;
  // Rounded up so that a wait does not end early: 1,500 microseconds left give 2 ms, not 1.
  return (remaining + 999) / 1000;
}

uint32_t WinMessagePump::WaitMillis() const {
  int64_t millis = MillisUntilDue();
  if (millis < 0) return INFINITE;
  return static_cast<uint32_t>(std::min(millis, kLongestWaitMillis));
}

}  // namespace zbase
