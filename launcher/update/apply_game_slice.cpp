#include <windows.h>

#include <string>
#include <vector>

#include "base/file_replace.h"
#include "base/safe_relative_path.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/apply_update_state.h"
#include "launcher/download/download_manager.h"
#include "launcher/download/download_tick.h"
#include "launcher/download/local_file.h"
#include "launcher/update/patch_names.h"
#include "launcher/update/stage_files.h"
#include "launcher/update/update_errors.h"
#include "launcher/update/update_files.h"

namespace {

constexpr float kWholeProgress = 100.0f;

// Applies one game file; false, with the failure listed, when it could not be. `known` is what
// this run verified of it already, which is not read again.
bool ApplyGameFile(const std::string& path, const FileInfo& info, bool patched, const KnownContent* known,
                   std::vector<std::string>& failed) {
  if (!IsSafeRelativePath(path)) {
    failed.push_back(path);
    return false;
  }
  const std::string source = UpdateFilePath(path);
  const std::string target = InstalledFilePath(kGameStage, path);
  CreateParentFolder(target);
  // Fetched in this run: the installed file was found not to be the new one, and the transfer
  // (the file, or the patch that makes it) has its MD5.
  const bool inPlace = known ? *known == KnownContent::kInPlace : FileHasContent(target, info);
  if (inPlace) {
    // Put in place by an earlier run that stopped before recording it.
    DeleteLocalFile(source);
  } else {
    const bool sourceReady = known ? *known == KnownContent::kFetched : FileHasContent(source, info);
    if (!sourceReady) {
      const int32_t patchCode = patched ? MakeFileFromPatch(PatchBasePath(kGameStage, path), source, info) : -1;
      if (!patched || patchCode != 0) {
        failed.push_back(patched ? path + "(" + std::to_string(patchCode) + ")" : path);
        return false;
      }
    }
    // Renamed where the volume allows, else copied beside the target and renamed over it once
    // the copy has the content: the old file stays whole until then.
    if (!MoveFileIntoPlace(WidePath(source), WidePath(target), ContentCheck(info))) {
      failed.push_back(path);
      return false;
    }
  }
  const std::string alias = GameFileAliasPath(path);
  if (alias.empty() || FileHasContent(alias, info)) return true;
  CreateParentFolder(alias);
  if (CopyFileIntoPlace(WidePath(target), WidePath(alias), ContentCheck(info))) return true;
  failed.push_back(path);
  return false;
}

void FinishGameUpdate(ApplyUpdateState& state) {
  if (!state.failed.empty()) {
    state.message = kApplyFailedText;
    state.detail = " ";
    for (const std::string& entry : state.failed) state.detail += entry + " ";
    state.result = -1;
    return;
  }
  LauncherData& model = LauncherData::Instance();
  const StageFiles files = FilesOfStage(kGameStage);
  if (MoveFileIntoPlace(files.fetchedMapPath, files.mapPath)) {
    DeleteLocalFile(ApplyListPath());
    model.ReadGameVersion();
  }
  if (!model.GetInstallLog().firstInstall) {
    DownloadManager::Instance().ReportDownloadEnd("23", "apply_update_game_success", false);
  }
  state.result = 1;
}

}  // namespace

void ApplyGameUpdateSlice(ApplyUpdateState& state) {
  LauncherData& model = LauncherData::Instance();
  const StageFiles files = FilesOfStage(kGameStage);
  const VersionMap& update = model.versionMaps[files.updateMapKey];
  const VersionMap& patches = model.versionMaps[files.patchMapKey];
  const bool patchesUsed = model.PatchOption > 0 && !patches.empty();

  const uint32_t tickStart = DownloadTickNow();
  if (!state.inSlice) {
    state.inSlice = true;
    state.sliceStart = tickStart;
    state.recordedCount = state.applyList.fileList.size();
  }
  while (!state.queue.empty() && !TickElapsed(DownloadTickNow(), tickStart, kApplyTickMillis)) {
    const std::string path = state.queue.front();
    state.queue.pop_front();
    const auto entry = update.find(path);
    if (entry == update.end()) continue;
    const auto known = state.known.find(path);
    if (!ApplyGameFile(path, entry->second, patchesUsed && patches.count(path) != 0,
                       known == state.known.end() ? nullptr : &known->second, state.failed)) {
      continue;
    }
    state.applyList.fileList.push_back(path);
    const float left = static_cast<float>(state.queue.size()) * kWholeProgress / static_cast<float>(state.total);
    model.NotifyMainWindow(LauncherMessage::CheckProgress, 0, static_cast<LPARAM>(kWholeProgress - left));
  }

  // The record is rewritten whole: once per slice, not per tick, so a large game's list costs
  // little in total.
  if (!state.queue.empty() && !TickElapsed(DownloadTickNow(), state.sliceStart, kApplySliceMillis)) return;
  state.inSlice = false;
  WriteApplyList(ApplyListPath(), state.applyList);
  // The patches of this slice's files are spent once the list records them; earlier slices'
  // patches went with their own slice.
  if (patchesUsed) {
    for (size_t i = state.recordedCount; i < state.applyList.fileList.size(); ++i) {
      const std::string& path = state.applyList.fileList[i];
      if (patches.count(path) != 0) DeleteLocalFile(PatchFilePath(UpdateFilePath(path)));
    }
  }
  if (state.queue.empty()) FinishGameUpdate(state);
}
