// The common base of the pumps built on the operating system's queues: the window-message
// pump of the UI thread and the completion-port pump. A pump runs levels, one per Run, on the
// stack of its runner; the innermost is `currentLevel_`.
//
// Threads: Wake is called from any thread; everything else runs on the pump's own thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/message_dispatcher.h"
#include "base/message_pump.h"

namespace zbase {

class WinMessagePump : public MessagePump {
 public:
  // Takes every window message of a level instead of TranslateMessage and DispatchMessageW.
  using Dispatcher = MessageDispatcher;

  struct PumpLevel {
    int32_t depth = 1;
    bool quitRequested = false;
    Delegate* delegate = nullptr;
    Dispatcher* dispatcher = nullptr;
  };

  ~WinMessagePump() override = default;
  void Run(Delegate* delegate) override;
  // Sets quitRequested of the current level (nothing when none runs).
  void Quit() override;

  // Runs a level whose window messages go to `dispatcher` (null: dispatched as usual).
  void RunWithDispatcher(Delegate* delegate, Dispatcher* dispatcher);

 protected:
  // The run loop of one level; returns once the level's quitRequested is set.
  virtual void PumpUntilQuit() = 0;

  // Milliseconds until `nextDue_`, rounded up; 0 once it has passed, -1 when there is none.
  int64_t MillisUntilDue() const;
  // MillisUntilDue as a wait time: no limit when there is no due time, at most the longest
  // finite wait.
  uint32_t WaitMillis() const;
  bool QuitRequested() const { return currentLevel_->quitRequested; }

  int64_t nextDue_ = 0;  // loop clock; 0 = none
  // 1 while a wake notice is outstanding; changed only by atomic exchange.
  std::atomic<int32_t> wakePending_{0};
  PumpLevel* currentLevel_ = nullptr;
};

}  // namespace zbase
