// Fetches every entry of the stage's update map into the folder "update": a file the installed
// copy can be patched from as its patch, any other as the whole file. A game update first asks
// the content servers how patches are named, and takes over what a pre-download of the same
// version has fetched already. Once every transfer has arrived, the update is applied.
//
// Threads: worker only.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/engine/state.h"

// What ends a game update when the patch-name probe cannot be made: the content-server list is
// empty.
inline constexpr const char* kNoContentServerText = "No content server known";
// The pre-download's map of a version that is not complete yet.
inline constexpr const char* kUnfinishedPreDownloadMapName = "tmp_predownload_version_map.txt";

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

  int32_t queued_ = 0;
  int32_t completed_ = 0;
};
