/*
 * Runs the apply step for both stages. The launcher's work is finished within Enter and Tick only
 * hands over, while the game's is queued in Enter and worked off by Tick until the result is no
 * longer 0.
 */
#include "launcher/update/apply_update_state.h"

#include <memory>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/patch/cancel_requested.h"
#include "launcher/update/later_states.h"

ApplyUpdateState::ApplyUpdateState(int32_t stage, KnownContents known) : State(stage), known(std::move(known)) {}

int32_t ApplyUpdateState::GetId() const { return kApplyUpdateStateId; }

void ApplyUpdateState::Enter(State*) {
  LauncherData& model = LauncherData::Instance();
  model.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
  result = 0;
  CancelRequested = false;
  if (stage == kLauncherStage) {
    ApplyLauncherUpdate(*this);
    return;
  }
  const std::string remoteVersion = model.Versions().remoteGameVersion;
  // A record for another version says nothing about these files. One for the same version is kept,
  // because each slice rewrites the whole list and must carry the earlier entries along.
  if (ReadApplyList(ApplyListPath(), applyList) && applyList.version != remoteVersion) applyList.fileList.clear();
  applyList.version = remoteVersion;
  queue.clear();
  for (const auto& [path, info] : model.versionMaps[kUpdateGameMap]) queue.push_back(path);
  total = static_cast<int32_t>(queue.size());
  failed.clear();
  inSlice = false;
  model.NotifyMainWindow(LauncherMessage::CheckProgress, 0, 0);
}

void ApplyUpdateState::Tick() {
  if (stage == kLauncherStage) {
    if (result == 0) return;
    if (LauncherData::Instance().resourcesChanged != 0) {
      // Back to 0 so that later ticks return at once and the reload is asked for only once.
      result = 0;
      EnterGameAfterUiReload(*this);
      return;
    }
    HandOver(MakeEnterGameState());
    return;
  }
  if (result == 0) {
    ApplyGameUpdateSlice(*this);
    return;
  }
  if (result > 0) {
    HandOver(MakeEnterGameState());
    return;
  }
  HandOverFailure(*this);
}

void ApplyUpdateState::Exit(State*) {
  total = 0;
  queue.clear();
  inSlice = false;
}
