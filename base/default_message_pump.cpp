#include "base/default_message_pump.h"

#include <algorithm>

#include "base/clock.h"

namespace zbase {
namespace {

// The longest finite wait: INFINITE itself means "no limit".
constexpr int64_t kLongestWaitMillis = INFINITE - 1;

}  // namespace

DefaultMessagePump::DefaultMessagePump() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

DefaultMessagePump::~DefaultMessagePump() { CloseHandle(event_); }

void DefaultMessagePump::Run(Delegate* delegate) {
  // Each pass runs at most one ready task and one due task, and looks for idle work only when
  // neither ran, so immediate and delayed work alternate and neither starves the other.
  bool didWork = delegate->RunReadyTask();
  while (!quitRequested_) {
    if (delegate->RunDueTask(nextDue_)) didWork = true;
    if (quitRequested_) break;
    if (!didWork) {
      bool ranIdleTask = delegate->RunIdleTask();
      if (quitRequested_) break;
      if (!ranIdleTask) WaitForWork();
    }
    didWork = delegate->RunReadyTask();
  }
  quitRequested_ = false;
}

void DefaultMessagePump::Quit() { quitRequested_ = true; }

void DefaultMessagePump::Wake() { SetEvent(event_); }

void DefaultMessagePump::WakeAt(const int64_t& dueTime) { nextDue_ = dueTime; }

void DefaultMessagePump::WaitForWork() {
  if (nextDue_ == 0) {
    WaitForSingleObject(event_, INFINITE);
    return;
  }
  int64_t remaining = nextDue_ - NowMicros();
  if (remaining <= 0) {
    nextDue_ = 0;
    return;
  }
  int64_t millis = std::min((remaining + 999) / 1000, kLongestWaitMillis);
  WaitForSingleObject(event_, static_cast<DWORD>(millis));
}

}  // namespace zbase
