// Where a failed game check ends: the update-error box with its code, message and detail and
// the offer to try again. The state then stays current until the user retries or another check
// starts. Without the retry it shows nothing: the disk-space question uses it to wait for its
// answer.
//
// Threads: worker. The retry answer arrives on the UI thread (RetryGameCheckCallback).
#pragma once

#include <cstdint>
#include <string>

#include "launcher/update/state.h"

class ExceptionState : public State {
 public:
  ExceptionState(int32_t code, const std::string& message, const std::string& detail, bool retry);

  int32_t GetId() const override;
  void Enter(State* previous) override;
  void Tick() override;
  void Exit(State* next) override;

  bool retry() const { return retry_; }

 private:
  bool retry_;
};

// The update-error box's answer (UI thread): a confirmed retry starts a game check that enters
// the game afterwards, unless "setting.json" disables that; otherwise the machine stays where it
// is.
void RetryGameCheckCallback(int32_t confirmed);
