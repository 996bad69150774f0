// Fetches the stage's patch list from the content servers: for each file of the version map
// that a patch can update, the MD5 and size of its patch. The files are fetched next, whatever
// the answer: a file without a patch, or every file when the list cannot be had, is fetched
// whole.
//
// Threads: worker only.
#pragma once

#include <string>

#include "launcher/update/state.h"

inline constexpr const char* kPatchListName = "patch_list.txt";

class RequestPatchState : public State {
 public:
  explicit RequestPatchState(int32_t stage);

  int32_t GetId() const override;
  void Enter(State* previous) override;
  void Tick() override;
  void Exit(State* next) override;
  void OnRequestDone(int32_t code, const std::string& url, const char* data, int32_t length,
                     const std::string& error) override;

 private:
  std::string patchMapKey_;
};
