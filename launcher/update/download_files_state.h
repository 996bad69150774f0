// Fetches every entry of the stage's update map into the folder "update": a file the installed
// copy can be patched from as its patch, any other as the whole file. A game update first asks
// the content servers how patches are named, and takes over what a pre-download of the same
// version has fetched already. Once every transfer has arrived, the update is applied.
//
// What an entry is fetched as depends on the files on disk (is the installed copy already the
// new one, or the one its patch starts from?). Their digests are computed off the worker, and
// the entries are queued a few milliseconds' worth per tick as their answers come in, so a
// large installation never stalls the tick that pumps the transfers and answers the game.
//
// Threads: worker only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "launcher/core/version_map.h"
#include "launcher/update/apply_update_state.h"
#include "launcher/update/state.h"
#include "launcher/update/update_files.h"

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
  // An entry of the update map whose files on disk are being checked.
  struct Candidate {
    std::string path;
    FileInfo info;
    // Its patch and the installed entry the patch starts from, when it may be patched.
    bool patchable = false;
    FileInfo patch;
    FileInfo base;
    FileContentCheck installed;   // the installed file
    FileContentCheck fetched;     // the whole new file in "update" (patchable entries)
    FileContentCheck patchBase;   // the file the patch starts from, when not the installed one
    bool decided = false;
  };

  void StartDownloads();
  // Queues the entries whose checks have answered, for a few milliseconds at most.
  void QueueCheckedEntries();
  void StartChecks(Candidate& candidate) const;
  bool ChecksReady(Candidate& candidate) const;
  // Skips, takes over or queues the entry.
  void Decide(Candidate& candidate);
  // The update ends: result -1 with the failure's code, message and detail.
  void Fail(int32_t failureCode, const std::string& failureMessage, const std::string& failureDetail);

  int32_t queued_ = 0;
  int32_t completed_ = 0;
  std::deque<Candidate> candidates_;
  std::string preDownloadFolder_;
  int64_t totalBytes_ = 0;
  // The entry (relative path) each queued transfer (its path on the servers) fetches and what
  // it fetches it as, and what this run has verified of the entries, for the apply.
  std::map<std::string, std::pair<std::string, KnownContent>> transfers_;
  KnownContents known_;
};
