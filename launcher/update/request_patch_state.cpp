/*
 * Enter empties the stage's patch map and asks the content servers for the list, OnRequestDone
 * parses the answer into that map, and Tick goes on to the file download for any result but 0. A
 * failed request therefore shows no error: the emptied map simply offers no patches.
 */
#include "launcher/update/request_patch_state.h"

#include "launcher/core/launcher_data.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/later_states.h"
#include "launcher/update/stage_files.h"
#include "launcher/update/state_results.h"

RequestPatchState::RequestPatchState(int32_t stage) : State(stage) {}

int32_t RequestPatchState::GetId() const { return kRequestPatchStateId; }

void RequestPatchState::Enter(State*) {
  // Kept in a member because OnRequestDone needs the key, and it runs while DownloadMemory below
  // is still executing.
  patchMapKey_ = FilesOfStage(stage).patchMapKey;
  LauncherData::Instance().ClearVersionMap(patchMapKey_);
  result = 0;
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.SetMirrors(downloads.dlcUrls());
  downloads.DownloadMemory(BuildPatchPath(kPatchListName), "", &DispatchRequestResult, GetId());
}

void RequestPatchState::Tick() {
  if (result != 0) HandOver(MakeDownloadFilesState(stage));
}

void RequestPatchState::Exit(State*) {}

void RequestPatchState::OnRequestDone(int32_t requestCode, const std::string&, const char* data, int32_t length,
                                      const std::string&) {
  result = -1;
  if (requestCode < 0) return;
  // A list that does not parse leaves the patch map empty: every file is fetched whole.
  std::string errors;
  // The parser's verdict is not used: result becomes 1 either way.
  ParseVersionMap(AnswerBody(data, length), LauncherData::Instance().versionMaps[patchMapKey_], errors);
  result = 1;
}
