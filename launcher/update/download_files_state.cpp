#include "launcher/update/download_files_state.h"

#include <windows.h>

#include <algorithm>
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

// Entries whose checks run ahead of the one being decided, on the digest threads.
constexpr size_t kChecksAhead = 256;
// Queueing stops for the tick once this much of it has gone.
constexpr DWORD kQueueSliceMillis = 8;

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
  preDownloadFolder_ = stage == kLauncherStage ? "" : PreDownloadFolderToTakeOver();

  // The batch's time starts now: the entries are queued over the next ticks while the first
  // transfers already run.
  downloads.ResetStatistics();
  queued_ = 0;
  completed_ = 0;
  totalBytes_ = 0;
  candidates_.clear();
  transfers_.clear();
  known_.clear();
  const StageFiles files = FilesOfStage(stage);
  const VersionMap& patches = model.versionMaps[files.patchMapKey];
  const VersionMap& installed = model.versionMaps[files.localMapKey];
  for (const auto& [path, info] : model.versionMaps[files.updateMapKey]) {
    // Version maps refuse such paths when they are read; the check keeps it so here too.
    if (!IsSafeRelativePath(path)) continue;
    Candidate& candidate = candidates_.emplace_back();
    candidate.path = path;
    candidate.info = info;
    // A patch makes the new file only from the file it was made from: the installed map's entry.
    const auto patch = patches.find(path);
    const auto base = installed.find(path);
    if (model.PatchOption > 0 && patch != patches.end() && base != installed.end()) {
      candidate.patchable = true;
      candidate.patch = patch->second;
      candidate.base = base->second;
    }
  }
  QueueCheckedEntries();
}

void DownloadFilesState::StartChecks(Candidate& candidate) const {
  const std::string installedPath = InstalledFilePath(stage, candidate.path);
  const std::string basePath = candidate.patchable ? PatchBasePath(stage, candidate.path) : installedPath;
  // The installed file serves both questions when the patch starts from it: one digest.
  std::vector<int64_t> installedSizes{candidate.info.size};
  if (candidate.patchable && basePath == installedPath) installedSizes.push_back(candidate.base.size);
  candidate.installed.Start(installedPath, installedSizes);
  if (!candidate.patchable) return;
  candidate.fetched.Start(UpdateFilePath(candidate.path), {candidate.info.size});
  if (basePath != installedPath) candidate.patchBase.Start(basePath, {candidate.base.size});
}

bool DownloadFilesState::ChecksReady(Candidate& candidate) const {
  // Each one polled, so that all of them take their answers in.
  const bool installed = candidate.installed.Ready();
  const bool fetched = !candidate.fetched.started() || candidate.fetched.Ready();
  const bool patchBase = !candidate.patchBase.started() || candidate.patchBase.Ready();
  return installed && fetched && patchBase;
}

void DownloadFilesState::QueueCheckedEntries() {
  const DWORD sliceStart = GetTickCount();
  const size_t window = std::min(candidates_.size(), kChecksAhead);
  for (size_t i = 0; i < window && result >= 0; ++i) {
    if (GetTickCount() - sliceStart >= kQueueSliceMillis) break;
    Candidate& candidate = candidates_[i];
    if (!candidate.installed.started()) StartChecks(candidate);
    if (!ChecksReady(candidate)) continue;
    Decide(candidate);
    candidate.decided = true;
  }
  std::erase_if(candidates_, [](const Candidate& candidate) { return candidate.decided; });

  DownloadManager& downloads = DownloadManager::Instance();
  downloads.SetTotalBytes(totalBytes_);
  if (!candidates_.empty()) return;
  LauncherData::Instance().NotifyMainWindow(LauncherMessage::DownloadProgress, static_cast<WPARAM>(totalBytes_),
                                            static_cast<LPARAM>(downloads.downloadedBytes()));
}

void DownloadFilesState::Decide(Candidate& candidate) {
  const std::string& path = candidate.path;
  // Made by an earlier run that stopped before it could say so: the apply skips it.
  if (candidate.installed.Has(candidate.info)) {
    known_[path] = KnownContent::kInPlace;
    return;
  }
  // Its patch, unless the whole new file is in "update" already or the file the patch starts
  // from is damaged or missing (a patch makes the new file only from the file it was made from).
  Transfer transfer{path, path, candidate.info};
  KnownContent arrives = KnownContent::kFetched;
  const FileContentCheck& base = candidate.patchBase.started() ? candidate.patchBase : candidate.installed;
  if (candidate.patchable && !candidate.fetched.Has(candidate.info) && base.Has(candidate.base)) {
    const std::string name = path + PatchSuffix();
    transfer = {name, BuildPatchPath(name), candidate.patch};
    arrives = KnownContent::kPatchFetched;
  }
  if (!preDownloadFolder_.empty() &&
      TakePreDownloadedFile(preDownloadFolder_, kUpdateFolderName, transfer.name, transfer.info.md5)) {
    return;
  }
  ++queued_;
  totalBytes_ += transfer.info.size;
  // Without an MD5 the manager checks nothing: the apply does.
  if (!transfer.info.md5.empty()) transfers_[transfer.remotePath] = {path, arrives};
  DownloadManager::Instance().DownloadFile(transfer.remotePath, UpdateFilePath(transfer.name), transfer.info.md5,
                                           transfer.info.size, &DispatchFileResult, &DispatchProgress, GetId(), 0, 0);
}

void DownloadFilesState::OnFileDownloaded(int32_t fileCode, const std::string& url, const std::string& text) {
  if (fileCode < 0) {
    Fail(fileCode, text, url);
    return;
  }
  ++completed_;
  // The manager reports a success only once the file has its MD5.
  if (auto transfer = transfers_.find(url); transfer != transfers_.end()) known_.insert(transfer->second);
}

void DownloadFilesState::Tick() {
  if (result < 0) {
    // The files still in flight would go on filling the update folder behind the error box.
    DownloadManager::Instance().CancelAll(kGameDownloadMode);
    HandOverFailure(*this);
    return;
  }
  if (!candidates_.empty()) QueueCheckedEntries();
  if (!candidates_.empty() || completed_ < queued_) return;
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.ReportProgress("done");
  if (stage != kLauncherStage) {
    if (LauncherData::Instance().GetInstallLog().firstInstall) {
      downloads.ReportDownloadEnd("17", "download_game_finish", true);
    } else {
      downloads.ReportDownloadEnd("22", "update_game_finish", true);
    }
  }
  HandOver(std::make_unique<ApplyUpdateState>(stage, std::move(known_)));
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
  candidates_.clear();
}
