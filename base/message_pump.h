// The pump contract: a pump drives one loop on its thread, asking it for ready, due and idle
// work and sleeping when there is none. The loop is the pump's delegate.
#pragma once

#include <cstdint>

namespace zbase {

class MessagePump {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // Runs at most one immediate task; true when it ran one.
    virtual bool RunReadyTask() = 0;
    // Runs the earliest delayed task when it is due; true when it ran one. `nextDue` receives
    // the due time of the delayed task to wait for (0 when none).
    virtual bool RunDueTask(int64_t& nextDue) = 0;
    // Runs one deferred top-level task; true when it ran one. Asks the pump to quit when the
    // current run has been told to quit and nothing was left to run.
    virtual bool RunIdleTask() = 0;
  };

  virtual ~MessagePump() = default;
  // Drives the delegate until Quit is called; then returns.
  virtual void Run(Delegate* delegate) = 0;
  // Makes the innermost running Run return. Loop thread only.
  virtual void Quit() = 0;
  // An immediate task was queued. Any thread.
  virtual void Wake() = 0;
  // A delayed task with this due time (loop clock) became the earliest. Loop thread only.
  virtual void WakeAt(const int64_t& dueTime) = 0;
};

}  // namespace zbase
