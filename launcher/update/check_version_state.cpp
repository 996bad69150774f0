#include "launcher/update/check_version_state.h"

#include <algorithm>
#include <memory>

#include "base/file_replace.h"
#include "base/safe_relative_path.h"
#include "base/thread_registry.h"
#include "base/whole_file.h"
#include "launcher/core/apply_list.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/later_states.h"
#include "launcher/update/launcher_own_files.h"
#include "launcher/download/local_file.h"
#include "launcher/update/patch_names.h"
#include "launcher/update/patch_policy.h"
#include "launcher/update/request_patch_state.h"
#include "launcher/update/update_files.h"

namespace {

constexpr LPARAM kCheckedProgress = 100;
// The user's answer to the disk question that continues the download.
constexpr int32_t kContinueAnswer = 1;

// Where the fetching of a stage begins.
std::unique_ptr<State> FirstFetchingState(int32_t stage, const std::string& baseVersion) {
  if (PatchesUsed(baseVersion)) return std::make_unique<RequestPatchState>(stage);
  return MakeDownloadFilesState(stage);
}

}  // namespace

CheckVersionState::CheckVersionState(int32_t stage) : State(stage) {}

int32_t CheckVersionState::GetId() const { return kCheckVersionStateId; }

void CheckVersionState::Enter(State*) {
  LauncherData& model = LauncherData::Instance();
  model.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
  files_ = FilesOfStage(stage);
  toDelete_.clear();
  VersionMap& update = model.ClearVersionMap(files_.updateMapKey);
  DiffVersionMaps(model.versionMaps[files_.localMapKey], model.versionMaps[files_.remoteMapKey], update, toDelete_);
  // A game folder may hold the launcher: its own check keeps it current, and "update" keeps a
  // new launcher executable for the self-replacement where the game's would be fetched to.
  if (stage != kLauncherStage) {
    std::erase_if(update, [](const auto& entry) { return NamesLauncherExecutable(entry.first); });
  }
  model.NotifyMainWindow(LauncherMessage::CheckProgress, 0, kCheckedProgress);
  result = 1;
}

void CheckVersionState::Tick() {
  if (result == 0) return;
  result = 0;
  LauncherData& model = LauncherData::Instance();
  VersionMap& update = model.versionMaps[files_.updateMapKey];
  if (stage != kLauncherStage) ResumeApply(update);
  if (stage == kLauncherStage) DropRemovedResourceArchive();
  if (!update.empty()) {
    FetchFiles();
    return;
  }
  FinishWithoutUpdate();
}

void CheckVersionState::Exit(State*) { toDelete_.clear(); }

void CheckVersionState::ResumeApply(VersionMap& update) const {
  ApplyList applied;
  const std::string path = ApplyListPath();
  if (!ReadApplyList(path, applied)) return;
  if (applied.version != LauncherData::Instance().Versions().remoteGameVersion) {
    DeleteLocalFile(path);
    return;
  }
  for (const std::string& file : applied.fileList) {
    update.erase(file);
    // Applied already: its patch, which the slice that applied it may not have lived to delete,
    // is spent. Which suffix the servers use is not probed yet.
    if (!IsSafeRelativePath(file)) continue;
    const std::string staged = UpdateFilePath(file);
    DeleteLocalFile(staged + kPatchSuffix);
    DeleteLocalFile(staged + kDiffPatchSuffix);
  }
}

void CheckVersionState::DropRemovedResourceArchive() {
  auto archive = std::find(toDelete_.begin(), toDelete_.end(), kResourceArchiveEntry);
  if (archive == toDelete_.end()) return;
  toDelete_.erase(archive);
  if (!FileOpensForReading(std::wstring(kResourceArchiveName))) return;
  DeleteFileW(kResourceArchiveName);
  LauncherData::Instance().resourcesChanged = -1;
}

void CheckVersionState::FetchFiles() {
  LauncherData& model = LauncherData::Instance();
  model.ClearVersionMap(files_.patchMapKey);
  const std::string baseVersion = PatchBaseVersion(stage);
  if (stage != kLauncherStage) {
    const int32_t askingStage = stage;
    auto answered = [askingStage, baseVersion](int32_t answer) {
      if (answer != kContinueAnswer) return;
      ThreadRegistry::PostTask(kMiscThreadId, [askingStage, baseVersion] {
        ContinueAfterDiskSpace(askingStage, baseVersion);
      });
    };
    if (!model.CheckDiskSpaceForUpdate(answered)) {
      // The question is on screen; the machine waits for the answer without a box of its own.
      HandOver(MakeExceptionState(code, message, detail, false));
      return;
    }
  }
  HandOver(FirstFetchingState(stage, baseVersion));
}

void CheckVersionState::FinishWithoutUpdate() {
  LauncherData& model = LauncherData::Instance();
  if (FileOpensForReading(files_.fetchedMapPath)) {
    // A map that cannot take the installed one's place is fetched again by the next check.
    if (!MoveFileIntoPlace(files_.fetchedMapPath, files_.mapPath)) DeleteFileW(files_.fetchedMapPath.c_str());
    if (stage == kLauncherStage) {
      model.ReadLauncherVersion();
    } else {
      model.ReadGameVersion();
      const std::string applyList = ApplyListPath();
      DeleteLocalFile(applyList);
    }
  }
  if (model.resourcesChanged != 0) {
    // Stays current, doing nothing, until the UI thread has reloaded the resources.
    EnterGameAfterUiReload(*this);
    return;
  }
  HandOver(MakeEnterGameState());
}

void ContinueAfterDiskSpace(int32_t stage, const std::string& baseVersion) {
  LauncherData& model = LauncherData::Instance();
  // Only the failure state the question left waits for the answer; a check started meanwhile
  // has moved on.
  const State* current = model.CurrentState();
  if (!current || current->GetId() != kExceptionStateId) return;
  model.updateErrorShown = false;
  HandOver(FirstFetchingState(stage, baseVersion));
}
