#include "launcher/engine/download_files_state.h"

#include <memory>

#include "base/folders.h"
#include "base/launcher_dirs.h"
#include "base/safe_relative_path.h"
#include "base/whole_file.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/core/pre_download_folder.h"
#include "launcher/core/text_keys.h"
#include "launcher/engine/apply_update_state.h"
#include "launcher/engine/download_manager.h"
#include "launcher/engine/later_states.h"
#include "launcher/engine/patch_names.h"
#include "launcher/engine/pre_download_takeover.h"
#include "launcher/engine/stage_files.h"
#include "launcher/engine/state_results.h"
#include "launcher/engine/update_files.h"

namespace {

// The download manager's mode of the main machine's transfers.
constexpr int32_t kGameDownloadMode = 0;

// One transfer of the update.
struct Transfer {
  // The file's name below "update" and on the content servers (the patch's, for a patch).
  std::string name;
  std::string remotePath;
  FileInfo info;
};

// The pre-download folder of the version being installed, when there is one; the player is told
// when that pre-download is unfinished (its transfers have stopped for the update).
std::string PreDownloadFolderToTakeOver() {
  LauncherData& model = LauncherData::Instance();
  const std::string version = model.Versions().remoteGameVersion;
  if (!IsVersionFolderName(version)) return "";
  const std::string folder = PreDownloadVersionFolder(version);
  if (!IsDirectory(folder)) return "";
  if (FileOpensForReading(PreDownloadVersionFile(version, kUnfinishedPreDownloadMapName))) {
    model.ShowMessageBox(nullptr, kErrorNoticeKey, kPreDownloadClosedKey, L"", kConfirmKey, [](int32_t) {
      LauncherData::Instance().NotifyMainWindow(LauncherMessage::PreDownloadPage, 0, 0);
    });
  }
  return folder;
}

}  // namespace

DownloadFilesState::DownloadFilesState(int32_t stage) : State(stage) {}

int32_t DownloadFilesState::GetId() const { return kDownloadFilesStateId; }

void DownloadFilesState::Enter(State*) {
  if (stage == kLauncherStage) {
    StartDownloads();
    return;
  }
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.SetMirrors(downloads.dlcUrls());
  if (!downloads.ProbeFile(BuildPatchPath(kSuffixProbeName), "", &DispatchProbeResult, GetId())) {
    // Nothing could be fetched either: the update ends with the retry box.
    result = -1;
    code = kDownloadIncomplete;
    message = kNoContentServerText;
    detail.clear();
  }
}

void DownloadFilesState::OnProbeDone(int32_t probeCode, const std::string& url, bool found,
                                     const std::string& error) {
  if (probeCode < 0) {
    result = -1;
    code = probeCode;
    message = error;
    detail = url;
    return;
  }
  TakeSuffixProbeAnswer(probeCode, found);
  StartDownloads();
}

void DownloadFilesState::StartDownloads() {
  LauncherData& model = LauncherData::Instance();
  model.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
  result = 0;
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.SetMirrors(downloads.dlcUrls());
  downloads.CancelAll(kGameDownloadMode);
  const std::string preDownloadFolder = stage == kLauncherStage ? "" : PreDownloadFolderToTakeOver();

  downloads.ResetStatistics();
  queued_ = 0;
  completed_ = 0;
  int64_t sum = 0;
  const StageFiles files = FilesOfStage(stage);
  const VersionMap& update = model.versionMaps[files.updateMapKey];
  const VersionMap& patches = model.versionMaps[files.patchMapKey];
  const VersionMap& installed = model.versionMaps[files.localMapKey];
  const bool patchesUsed = model.PatchOption > 0 && !patches.empty();
  for (const auto& [path, info] : update) {
    // Version maps refuse such paths when they are read; the check keeps it so here too.
    if (!IsSafeRelativePath(path)) continue;
    // Made by an earlier run that stopped before it could say so: the apply skips it.
    if (FileHasContent(InstalledFilePath(stage, path), info)) continue;
    Transfer transfer{path, path, info};
    const auto patch = patchesUsed ? patches.find(path) : patches.end();
    const auto base = installed.find(path);
    // A patch makes the new file only from the file it was made from: a damaged or missing
    // installed file is fetched whole instead.
    if (patch != patches.end() && base != installed.end() && !FileHasContent(UpdateFilePath(path), info) &&
        FileHasContent(PatchBasePath(stage, path), base->second)) {
      transfer.name = path + PatchSuffix();
      transfer.remotePath = BuildPatchPath(transfer.name);
      transfer.info = patch->second;
    }
    if (!preDownloadFolder.empty() &&
        TakePreDownloadedFile(preDownloadFolder, kUpdateFolderName, transfer.name, transfer.info.md5)) {
      continue;
    }
    ++queued_;
    sum += transfer.info.size;
    downloads.DownloadFile(transfer.remotePath, UpdateFilePath(transfer.name), transfer.info.md5,
                           transfer.info.size, &DispatchFileResult, &DispatchProgress, GetId(), 0, 0);
  }
  downloads.SetTotalBytes(sum);
  downloads.RestartStatisticsClock();
  model.NotifyMainWindow(LauncherMessage::DownloadProgress, static_cast<WPARAM>(sum),
                         static_cast<LPARAM>(downloads.downloadedBytes()));
}

void DownloadFilesState::OnFileDownloaded(int32_t fileCode, const std::string& url, const std::string& text) {
  if (fileCode < 0) {
    result = -1;
    code = fileCode;
    message = text;
    detail = url;
    return;
  }
  ++completed_;
}

void DownloadFilesState::Tick() {
  if (result < 0) {
    // The files still in flight would go on filling the update folder behind the error box.
    DownloadManager::Instance().CancelAll(kGameDownloadMode);
    HandOverFailure(*this);
    return;
  }
  if (completed_ < queued_) return;
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.ReportProgress("done");
  if (stage != kLauncherStage) {
    if (LauncherData::Instance().GetInstallLog().firstInstall) {
      downloads.ReportDownloadEnd("17", "download_game_finish", true);
    } else {
      downloads.ReportDownloadEnd("22", "update_game_finish", true);
    }
  }
  HandOver(std::make_unique<ApplyUpdateState>(stage));
}

void DownloadFilesState::Exit(State*) {
  queued_ = 0;
  completed_ = 0;
}
