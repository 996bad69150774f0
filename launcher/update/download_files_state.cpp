#include "launcher/update/download_files_state.h"

#include <memory>

#include "base/folders.h"
#include "base/launcher_dirs.h"
#include "base/safe_relative_path.h"
#include "base/whole_file.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/core/pre_download_folder.h"
#include "launcher/core/text_keys.h"
#include "launcher/update/apply_update_state.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/later_states.h"
#include "launcher/update/patch_names.h"
#include "launcher/update/pre_download_takeover.h"
#include "launcher/update/stage_files.h"
#include "launcher/update/state_results.h"
#include "launcher/update/update_errors.h"
#include "launcher/update/update_files.h"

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

// What an entry of the update map is fetched as: its patch when the stage uses patches, the
// patch list has one and the installed file is the one the patch starts from (the installed
// map's entry), unless the whole new file is in "update" already; else the whole file. A patch
// makes the new file only from the file it was made from, so a damaged or missing installed
// file is fetched whole.
Transfer TransferOf(const State& state, const std::string& path, const FileInfo& info) {
  LauncherData& model = LauncherData::Instance();
  const StageFiles files = FilesOfStage(state.stage);
  const VersionMap& patches = model.versionMaps[files.patchMapKey];
  const VersionMap& installed = model.versionMaps[files.localMapKey];
  const Transfer whole{path, path, info};
  if (model.PatchOption <= 0) return whole;
  const auto patch = patches.find(path);
  const auto base = installed.find(path);
  if (patch == patches.end() || base == installed.end()) return whole;
  if (FileHasContent(UpdateFilePath(path), info)) return whole;
  if (!FileHasContent(PatchBasePath(state.stage, path), base->second)) return whole;
  const std::string name = path + PatchSuffix();
  return {name, state.BuildPatchPath(name), patch->second};
}

// The pre-download folder of the version being installed, when there is one; the player is told
// when that pre-download is unfinished (its transfers have stopped for the update).
std::string PreDownloadFolderToTakeOver() {
  LauncherData& model = LauncherData::Instance();
  const std::string version = model.Versions().remoteGameVersion;
  if (!IsVersionFolderName(version)) return "";
  const std::string folder = PreDownloadVersionFolder(version);
  if (!IsDirectory(folder)) return "";
  if (FileOpensForReading(PreDownloadVersionFile(version, kPartialPreDownloadMapName))) {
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
    Fail(kDownloadIncomplete, kNoContentServerText, "");
  }
}

void DownloadFilesState::OnProbeDone(int32_t probeCode, const std::string& url, bool found,
                                     const std::string& error) {
  if (probeCode < 0) {
    Fail(probeCode, error, url);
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
  for (const auto& [path, info] : model.versionMaps[FilesOfStage(stage).updateMapKey]) {
    // Version maps refuse such paths when they are read; the check keeps it so here too.
    if (!IsSafeRelativePath(path)) continue;
    // Made by an earlier run that stopped before it could say so: the apply skips it.
    if (FileHasContent(InstalledFilePath(stage, path), info)) continue;
    const Transfer transfer = TransferOf(*this, path, info);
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
    Fail(fileCode, text, url);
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

void DownloadFilesState::Fail(int32_t failureCode, const std::string& failureMessage,
                              const std::string& failureDetail) {
  result = -1;
  code = failureCode;
  message = failureMessage;
  detail = failureDetail;
}

void DownloadFilesState::Exit(State*) {
  queued_ = 0;
  completed_ = 0;
}
