// The verdict of a check: the installed version map against the remote one. With nothing to
// fetch the remote map becomes the installed one and the game is entered; otherwise, after
// the game stage has made sure the disks have room, the files are fetched: through the patch
// list when patches are used, else whole.
//
// Threads: worker, except the disk question's answer, which arrives on the UI thread and is
// handed back to the worker by value: the state that asked is gone by then.
#pragma once

#include <string>
#include <vector>

#include "launcher/core/version_map.h"
#include "launcher/update/stage_files.h"
#include "launcher/update/state.h"

class CheckVersionState : public State {
 public:
  explicit CheckVersionState(int32_t stage);

  int32_t GetId() const override;
  // Compares the maps: new and changed remote entries into the update map, installed-only
  // paths into the delete list.
  void Enter(State* previous) override;
  // Acts once: hands over to the next state (or, after a launcher update changed the UI's
  // resources, waits for their reload).
  void Tick() override;
  void Exit(State* next) override;

  // Installed paths the remote map no longer lists.
  const std::vector<std::string>& toDelete() const { return toDelete_; }

 private:
  // Drops from the update map what an interrupted apply of the same version has applied, and
  // deletes the patches of those files that are left in "update".
  void ResumeApply(VersionMap& update) const;
  // The launcher stage removes an outside resource archive the remote map no longer lists.
  void DropRemovedResourceArchive();
  void FetchFiles();
  void FinishWithoutUpdate();

  StageFiles files_;
  std::vector<std::string> toDelete_;
};

// After the user chose to continue a download despite too little disk space (worker): the
// fetching goes on in `stage`, through the patch list when patches are used for
// `baseVersion`, while the machine still waits in the failure state the question left.
void ContinueAfterDiskSpace(int32_t stage, const std::string& baseVersion);
