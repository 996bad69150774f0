// The pump of worker threads: runs the loop's work and sleeps on an event between tasks,
// woken by a post or by the next delayed task's due time.
#pragma once

#include <windows.h>

#include "base/message_pump.h"

namespace zbase {

class DefaultMessagePump : public MessagePump {
 public:
  DefaultMessagePump();
  ~DefaultMessagePump() override;
  DefaultMessagePump(const DefaultMessagePump&) = delete;
  DefaultMessagePump& operator=(const DefaultMessagePump&) = delete;

  void Run(Delegate* delegate) override;
  void Quit() override;
  void Wake() override;
  void WakeAt(const int64_t& dueTime) override;

 private:
  // Sleeps until woken or until `nextDue_`, rounded up to whole milliseconds so that a delayed
  // task is never woken early.
  void WaitForWork();

  HANDLE event_;  // auto-reset
  bool quitRequested_ = false;
  int64_t nextDue_ = 0;  // loop clock; 0 = no delayed task to wait for
};

}  // namespace zbase
