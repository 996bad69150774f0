// Fetches every entry of the stage's update map into the folder "update": a file the installed
// copy can be patched from as its patch, any other as the whole file. A game update first asks
// the content servers how patches are named, and takes over what a pre-download of the same
// version has fetched already. Once every transfer has arrived, the update is applied.
//
// Threads: worker only.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/update/state.h"

class DownloadFilesState : public State {
 public:
  explicit DownloadFilesState(int32_t stage);

  int32_t GetId() const override;
  // Launcher stage: starts the transfers. Game stage: probes the patch name first.
  void Enter(State* previous) override;
  // Hands over to the apply once every transfer has arrived, or to the failure's successor.
  void Tick() override;
  void Exit(State* next) override;
  void OnFileDownloaded(int32_t code, const std::string& url, const std::string& message) override;
  void OnProbeDone(int32_t code, const std::string& url, bool found, const std::string& error) override;

  // Transfers started, and transfers that have arrived.
  int32_t queued() const { return queued_; }
  int32_t completed() const { return completed_; }

 private:
  void StartDownloads();
  // The update ends: result -1 with the failure's code, message and detail.
  void Fail(int32_t failureCode, const std::string& failureMessage, const std::string& failureDetail);

  int32_t queued_ = 0;
  int32_t completed_ = 0;
};
