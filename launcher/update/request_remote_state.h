// Fetches the stage's remote version map from the content servers the directory service
// named, and keeps it beside the installed map until its update has been applied.
//
// Threads: worker only. The request is synchronous: its answer has arrived when Enter returns.
#pragma once

#include <string>

#include "launcher/update/stage_files.h"
#include "launcher/update/state.h"

class RequestRemoteState : public State {
 public:
  explicit RequestRemoteState(int32_t stage);

  int32_t GetId() const override;
  void Enter(State* previous) override;
  void Tick() override;
  void Exit(State* next) override;
  void OnRequestDone(int32_t code, const std::string& url, const char* data, int32_t length,
                     const std::string& error) override;

 private:
  StageFiles files_;
};
