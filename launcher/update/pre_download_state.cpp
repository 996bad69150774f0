/*
 * Finds out whether a game version is offered ahead of its release and, when the user wants it,
 * stores its changed files or their patches by digest. Tick runs the current step, which clears
 * the result and sends a request; the answer's handler picks the successor with GoTo or ends in
 * Fail. The host steps come first, since they replace the content servers that the map, the patch
 * list, the probe and the transfers are asked from. The maps lie in the shared model, and the
 * accepted version picks the folder. Finish closes a successful run, EndWithError a failed one.
 */
#include "launcher/update/pre_download_state.h"

#include <windows.h>

#include <algorithm>

#include "base/folders.h"
#include "base/launcher_dirs.h"
#include "base/safe_relative_path.h"
#include "base/text_encoding.h"
#include "base/whole_file.h"
#include "launcher/core/directory_answers.h"
#include "launcher/core/game_version.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/core/pre_download_folder.h"
#include "launcher/core/text_keys.h"
#include "launcher/core/version_map.h"
#include "launcher/update/directory_requests.h"
#include "launcher/download/download_callbacks.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/fetched_map.h"
#include "launcher/update/patch_names.h"
#include "launcher/update/request_patch_state.h"
#include "launcher/update/state_results.h"

namespace {

// The CompareVersions verdicts that have a text of their own.
constexpr int32_t kOfferAccepted = 1;
constexpr int32_t kOfferOlderThanUpdate = -7;
constexpr int32_t kOfferNotNewer = -6;
constexpr int32_t kOfferNewerThanUpdate = -5;

// The pre-download hosts serve the offered version's map under the game map's name.
constexpr const char* kOfferedMapName = kGameVersionMapName;

std::string LanguageTextUtf8(const wchar_t* key) {
  return MultiByteFromWide(LauncherData::Instance().LanguageText(key), kUtf8CodePage);
}

// A verdict without a text of its own is shown by its number: -2 gives "PreDlc check failed:-2".
std::string CheckFailureText(int32_t verdict) {
  switch (verdict) {
    case kOfferOlderThanUpdate:
      return LanguageTextUtf8(kPreDownloadOutdatedKey);
    case kOfferNotNewer:
      return LanguageTextUtf8(kPreDownloadNotNewerKey);
    case kOfferNewerThanUpdate:
      return LanguageTextUtf8(kPreDownloadUpdateFirstKey);
    default:
      return kPreDownloadCheckFailedText + std::to_string(verdict);
  }
}

// The first entry of the map whose digest cannot name a stored file ("" when there is none).
// The flat layout's "version" entry carries the version, not a digest.
std::string FirstEntryWithBadDigest(const VersionMap& map) {
  for (const auto& [path, info] : map) {
    if (path != kVersionEntryName && !IsMd5FileName(info.md5)) return path;
  }
  return "";
}

// The narrow paths are read in the ANSI code page; decoding them as UTF-8 would garble a folder
// name with non-ASCII letters, and the rename in MarkComplete would miss the file.
std::wstring WidePath(const std::string& path) { return WideFromMultiByte(path, kAnsiCodePage); }

}  // namespace

PreDownloadState::PreDownloadState() : State(kGameStage) {}

int32_t PreDownloadState::GetId() const { return kPreDownloadStateId; }

void PreDownloadState::Enter(State*) {
  stage = kGameStage;
  if (!IsDirectory(GetPreDownloadDirA())) CreateDirectories(GetPreDownloadDirA());
  hasFilesToFetch = false;
  SetStep(kPreDownloadHostsQuery);
  result = kPreDownloadHostsQuery;
  // The last argument is 0 here; QueueDownloads sends the same page again with
  // kPreDownloadTransfersStarted once the files are queued.
  LauncherData::Instance().NotifyMainWindow(LauncherMessage::PreDownloadPage, kPreDownloadPageDownloading, 0);
}

void PreDownloadState::Tick() {
  if (result > 0) {
    RunStep();
    return;
  }
  if (result == 0) {
    if (step == kPreDownloadFiles) PollDownloads();
    return;
  }
  // EndWithError sets the step to idle while the result stays negative, so the box is raised once
  // and later ticks do nothing.
  if (step == kPreDownloadError) EndWithError();
}

void PreDownloadState::RunStep() {
  DownloadManager& downloads = DownloadManager::Instance();
  switch (step) {
    case kPreDownloadHostsQuery:
      Request(downloads.gateUrls(), BuildPreDownloadRequestPath());
      return;
    case kPreDownloadUrlsQuery:
      Request(downloads.gateUrls(), BuildUrlsRequestPath());
      return;
    // From here on dlcUrls() holds the pre-download hosts that step 1 or 2 has just set; asked
    // earlier, it would give the servers that were set before this run.
    case kPreDownloadRemoteMap:
      Request(downloads.dlcUrls(), kOfferedMapName);
      return;
    case kPreDownloadPatchList:
      Request(downloads.dlcUrls(), BuildPatchPath(kPatchListName));
      return;
    // Step 5 has two halves: with the result above 0 it probes, and the probe's answer queues the
    // files; with the result at 0 Tick polls them.
    case kPreDownloadFiles:
      Probe();
      return;
    case kPreDownloadFinish:
      Finish();
      return;
    default:
      return;
  }
}

void PreDownloadState::Request(const std::vector<std::string>& servers, const std::string& path) {
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.SetMirrors(servers);
  // Cleared before the call: if the answer came during it, clearing afterwards would wipe the next
  // step's go signal and the machine would wait for good.
  result = 0;
  downloads.DownloadMemory(path, "", &DispatchPreDownloadRequestResult, GetId());
}

void PreDownloadState::Probe() {
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.SetMirrors(downloads.dlcUrls());
  // The answer comes during the call; without a server there is none, and the step would
  // otherwise be taken again on every tick.
  result = 0;
  if (!downloads.ProbeFile(BuildPatchPath(kSuffixProbeName), "", &DispatchPreDownloadProbeResult, GetId())) {
    Fail(kNoProbeMirrorMessage, "");
  }
}

void PreDownloadState::Exit(State*) {
  StopTransfers(kPreDownloadTransferMode);
  SetStep(kPreDownloadIdle);
  pending = 0;
  result = 0;
}

void PreDownloadState::StopTransfers(int32_t nextMode) {
  // Makes a second call harmless: Exit after EndWithError finds the flag down and does not cancel
  // transfers that others may have queued since.
  if (!transfersQueued_) return;
  transfersQueued_ = false;
  DownloadManager::Instance().CancelAll(nextMode);
}

void PreDownloadState::SetStep(int32_t next) {
  step = next;
  LauncherData::Instance().preDownloadStep = next;
}

void PreDownloadState::GoTo(int32_t next) {
  SetStep(next);
  // The step's number doubles as the go signal, so this suits steps 1 to 6 only: GoTo(5) leaves
  // both at 5 and the next tick probes, while GoTo(0) would just wait.
  result = next;
}

void PreDownloadState::Fail(const std::string& failureMessage, const std::string& failureDetail) {
  result = -1;
  SetStep(kPreDownloadError);
  message = failureMessage;
  // The silent end passes `detail` itself as the argument; assigning a std::string to itself
  // leaves it unchanged.
  detail = failureDetail;
}

void PreDownloadState::FailPreDownloadRequest(int32_t requestCode, const std::string& url,
                                              const std::string& error) {
  // Set here because Fail does not touch the code.
  code = requestCode;
  Fail(kPreDownloadRequestFailedText + error, url);
}

void PreDownloadState::OnRequestDone(int32_t requestCode, const std::string& url, const char* data, int32_t length,
                                     const std::string& error) {
  // A placeholder until the branch decides: each path below replaces it through GoTo or Fail. A
  // new branch that did neither would leave the machine stuck, as Tick acts on a negative result
  // only in step 7.
  result = -1;
  const bool failed = requestCode < 0;
  const std::string body = AnswerBody(data, length);
  switch (step) {
    case kPreDownloadHostsQuery: {
      // The "pre_download" hosts spare the "get/urls" query; without them it is asked.
      std::vector<std::string> hosts;
      std::string errors;
      // A failed request, an unreadable answer and an empty host list all lead to step 2, so
      // neither the code nor `errors` is reported.
      if (!failed && ParsePreDownloadHosts(body, hosts, errors) && !hosts.empty()) {
        DownloadManager::Instance().SetDlcUrls(std::move(hosts));
        GoTo(kPreDownloadRemoteMap);
        return;
      }
      GoTo(kPreDownloadUrlsQuery);
      return;
    }
    case kPreDownloadUrlsQuery:
      if (failed) return FailPreDownloadRequest(requestCode, url, error);
      OnDirectoryAnswer(body);
      return;
    case kPreDownloadRemoteMap:
      if (failed) return FailPreDownloadRequest(requestCode, url, error);
      OnRemoteMapAnswer(body);
      return;
    case kPreDownloadPatchList:
      // Without a usable list every file is fetched whole.
      if (!failed) ReadPatchList(body);
      GoTo(kPreDownloadFiles);
      return;
    // An answer in a step that sends no request (5, 6, 7 or idle) ends as a failure; when the
    // request itself succeeded, the code keeps its earlier value.
    default:
      if (failed) return FailPreDownloadRequest(requestCode, url, error);
      Fail(std::string(kPreDownloadRequestFailedText) + kPreDownloadUnknownStepText, url);
      return;
  }
}

void PreDownloadState::OnDirectoryAnswer(const std::string& body) {
  std::vector<std::string> contentUrls;
  std::vector<std::string> preDownloadUrls;
  std::string errors;
  if (!ParseDlcAddresses(body, contentUrls, preDownloadUrls, errors, true)) {
    Fail(kPreDownloadGateParseFailedText + errors, body);
    return;
  }
  if (preDownloadUrls.empty()) {
    // Nothing is offered for pre-download: the machine ends without a word.
    Fail("", detail);
    return;
  }
  DownloadManager::Instance().SetDlcUrls(std::move(preDownloadUrls));
  GoTo(kPreDownloadRemoteMap);
}

void PreDownloadState::OnRemoteMapAnswer(const std::string& body) {
  LauncherData& model = LauncherData::Instance();
  VersionMap& offered = model.versionMaps[kRemotePreDownloadMap];
  std::string errors;
  if (!ParseFetchedMap(kGameStage, body, offered, errors)) {
    Fail(kPreDownloadMapParseFailedText + errors, body);
    return;
  }
  std::string version;
  VersionValueOfText(body, version, std::string());
  const VersionStrings versions = model.Versions();
  const int32_t verdict = CompareVersions(version, versions.localGameVersion, versions.remoteGameVersion);
  if (verdict != kOfferAccepted) {
    Fail(CheckFailureText(verdict), detail);
    return;
  }
  // The version names a folder and every digest a file: a map that cannot is refused before
  // anything is written.
  if (!IsVersionFolderName(version)) {
    Fail(std::string(kPreDownloadMapParseFailedText) + kInvalidVersionText + version, "");
    return;
  }
  const std::string badEntry = FirstEntryWithBadDigest(offered);
  if (!badEntry.empty()) {
    Fail(std::string(kPreDownloadMapParseFailedText) + kInvalidDigestText + badEntry, "");
    return;
  }

  // Set only after the version and the digests have passed, because QueueDownloads and
  // MarkComplete build their paths from it.
  version_ = version;
  model.ChangeVersions([&](VersionStrings& strings) { strings.preDownloadVersion = version; });
  const std::string folder = PreDownloadVersionFolder(version);
  if (!IsDirectory(folder)) CreateDirectories(folder);
  // Copied once, so that the branches below agree even if the flag changes meanwhile. When it is
  // false the run only looks for an offer: no map is stored and no file is fetched.
  const bool wanted = model.preDownloadWanted;
  const std::string partialMap = PreDownloadVersionFile(version, kPartialPreDownloadMapName);
  // Without the stored map the finished pre-download could never be recognised.
  if (wanted && !WriteWholeFile(partialMap, body)) {
    Fail(kPreDownloadSaveFailedText + partialMap, "");
    return;
  }

  VersionMap& update = model.ClearVersionMap(kUpdatePreDownloadMap);
  if (model.LoadLocalGameMap()) {
    std::vector<std::string> unused;
    DiffVersionMaps(model.versionMaps[kLocalGameMap], offered, update, unused);
  }
  if (update.empty()) {
    // Nothing differs: what is stored is complete as it is.
    if (wanted && !MarkComplete()) return;
    GoTo(kPreDownloadFinish);
    return;
  }
  // Tells Finish which end to announce: still true there, it sends the offer page; PollDownloads
  // clears it once the files are in.
  hasFilesToFetch = true;
  if (!wanted) {
    GoTo(kPreDownloadFinish);
    return;
  }
  // Emptied before the choice of step: if the patch list is skipped or its request fails,
  // QueueDownloads finds no patch from an earlier run and takes whole files.
  model.ClearVersionMap(kPreDownloadPatchMap);
  // The same rule as PatchesUsed, applied to the installed version that the offer was compared
  // with. With PatchOption 0 the machine goes from step 3 straight to step 5.
  const bool patches = model.PatchOption > 0 && !versions.localGameVersion.empty();
  GoTo(patches ? kPreDownloadPatchList : kPreDownloadFiles);
}

void PreDownloadState::ReadPatchList(const std::string& body) {
  VersionMap& patches = LauncherData::Instance().versionMaps[kPreDownloadPatchMap];
  std::string errors;
  if (!ParseVersionMap(body, patches, errors)) return;
  // A patch is stored under its digest: a list naming one that cannot name a file is not used.
  if (!FirstEntryWithBadDigest(patches).empty()) patches.clear();
}

void PreDownloadState::OnProbeDone(int32_t probeCode, const std::string& url, bool found, const std::string& error) {
  if (probeCode < 0) {
    // A failure that has already been recorded keeps its code and message.
    if (result < 0) return;
    code = probeCode;
    Fail(error, url);
    return;
  }
  // Must come before QueueDownloads, whose PatchFilePath calls read the suffix: with `found`
  // false, "a.pak" is fetched as "a.pak.qgdiff".
  TakeSuffixProbeAnswer(probeCode, found);
  QueueDownloads();
}

void PreDownloadState::QueueDownloads() {
  LauncherData& model = LauncherData::Instance();
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.SetMirrors(downloads.dlcUrls());
  downloads.CancelAll(kPreDownloadTransferMode);
  // Reset before the loop, so that a negative result after it can only come from a file that
  // failed while being queued.
  result = 0;
  downloads.ResetStatistics();

  const VersionMap& update = model.versionMaps[kUpdatePreDownloadMap];
  const VersionMap& patches = model.versionMaps[kPreDownloadPatchMap];
  const bool patchesUsed = model.PatchOption > 0 && !patches.empty();
  // Counted in full before the first file is queued, since a result may arrive during
  // DownloadFile. Of 3 files with one reported at once, 2 remain; counting afterwards would lose
  // that report and the wait would never end.
  pending = static_cast<int32_t>(update.size());
  // Raised before the loop too, so that a failure half-way still makes the error end cancel the
  // files already queued.
  transfersQueued_ = true;
  int64_t total = 0;
  for (const auto& [path, info] : update) {
    std::string remotePath = path;
    FileInfo stored = info;
    auto patch = patchesUsed ? patches.find(path) : patches.end();
    // A patch replaces the remote path, the digest and the size together. If "a.pak" has 100 bytes
    // and its patch 8, the patch is requested, stored under the patch's own digest, and adds 8 to
    // the total.
    if (patch != patches.end()) {
      remotePath = BuildPatchPath(PatchFilePath(path));
      stored = patch->second;
    }
    downloads.DownloadFile(remotePath, PreDownloadVersionFile(version_, stored.md5), stored.md5, stored.size,
                           &DispatchPreDownloadFileResult, &DispatchPreDownloadProgress, GetId(), 0, 0);
    total += stored.size;
  }
  // A file that failed at once has ended the pre-download; the error end follows.
  if (result < 0) return;
  downloads.SetTotalBytes(total);
  downloads.RestartStatisticsClock();
  model.NotifyMainWindow(LauncherMessage::DownloadProgress, static_cast<WPARAM>(downloads.totalBytes()),
                         static_cast<LPARAM>(downloads.downloadedBytes()));
  model.NotifyMainWindow(LauncherMessage::PreDownloadPage, kPreDownloadPageDownloading,
                         kPreDownloadTransfersStarted);
  model.NotifyGameWindows(LauncherMessage::PreDownloadCode, 0, kPreDownloadCodeDownloading);
}

void PreDownloadState::OnFileDownloaded(int32_t fileCode, const std::string& url, const std::string& text) {
  if (fileCode >= 0) {
    --pending;
    return;
  }
  // Only the first failure is kept; other transfers may still fail before the next tick cancels
  // them.
  if (result < 0) return;
  code = fileCode;
  Fail(text, url);
}

void PreDownloadState::OnProgress(double bytesPerSecond) { DownloadManager::Instance().AddSpeedSample(bytesPerSecond); }

void PreDownloadState::PollDownloads() {
  // Only transfers that were queued can have come in.
  if (!transfersQueued_ || pending > 0) return;
  // Nothing is left to cancel, so EndWithError and Exit skip CancelAll from here on, even if the
  // map cannot be renamed.
  transfersQueued_ = false;
  // On failure MarkComplete has already moved to step 7; going on would overwrite the error with a
  // finish.
  if (!MarkComplete()) return;
  hasFilesToFetch = false;
  GoTo(kPreDownloadFinish);
  DownloadManager::Instance().ReportProgress(kDoneProgressAction);
}

bool PreDownloadState::MarkComplete() {
  const std::string partialMap = PreDownloadVersionFile(version_, kPartialPreDownloadMapName);
  // Without a partial map there is nothing to rename, which counts as success.
  if (!FileOpensForReading(partialMap)) return true;
  const std::string finishedMap = PreDownloadVersionFile(version_, kPreDownloadVersionMapName);
  // The rename comes last, after the files are in, so a run cut short leaves only the partial name
  // behind. The flag lets it replace a finished map that an earlier run left for the same version;
  // without it the move would fail.
  if (MoveFileExW(WidePath(partialMap).c_str(), WidePath(finishedMap).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  Fail(kPreDownloadSaveFailedText + finishedMap, "");
  return false;
}

void PreDownloadState::Finish() {
  LauncherData& model = LauncherData::Instance();
  SetStep(kPreDownloadIdle);
  result = 0;
  if (hasFilesToFetch) {
    model.NotifyMainWindow(LauncherMessage::PreDownloadPage, kPreDownloadPageOffer, 0);
  } else {
    // The version that OnRemoteMapAnswer published in the model on accepting the offer.
    const std::string version = model.Versions().preDownloadVersion;
    std::vector<std::string>& folders = model.preDownloadFolders;
    // Keeps each version once in the list, also when the same pre-download finishes again.
    if (std::find(folders.begin(), folders.end(), version) == folders.end()) folders.push_back(version);
    model.NotifyMainWindow(LauncherMessage::PreDownloadPage, kPreDownloadPageFinished, 0);
    model.NotifyGameWindows(LauncherMessage::PreDownloadCode, 0, kPreDownloadCodeFinished);
  }
  // The wish is used up: unless it is set again, a later run stops at the offer.
  model.preDownloadWanted = false;
  // Kept last, so that nothing of this object is used after the machine has been told to end.
  model.EndPreDownload();
}

void PreDownloadState::EndWithError() {
  LauncherData& model = LauncherData::Instance();
  // What is still moving belongs to a pre-download that has ended; the box may wait long.
  StopTransfers(kPreDownloadTransferMode);
  SetStep(kPreDownloadIdle);
  model.NotifyMainWindow(LauncherMessage::PreDownloadPage, kPreDownloadPageNone, 0);
  model.preDownloadWanted = false;
  if (message.empty()) {
    model.EndPreDownload();
    return;
  }
  // Stays in its slot, doing nothing, until the user confirms.
  ShowUpdateError(L"", kConfirmKey, &StopPreDownloadCallback);
}

void PreDownloadState::PauseForCheck() {
  // In the earlier steps no file is moving, so there is nothing to pause or announce.
  if (step != kPreDownloadFiles) return;
  LauncherData& model = LauncherData::Instance();
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.ReportProgress(kPausedProgressAction);
  // The check's own transfers follow, under the game downloads' limit.
  transfersQueued_ = false;
  // Called directly, because StopTransfers would return without switching the mode if the files
  // were not queued yet. With the flag lowered, a following Exit does not switch back to the
  // pre-download's limit.
  downloads.CancelAll(kGameTransferMode);
  // If the user had paused it, the wish becomes false and a later run ends at the offer; otherwise
  // it becomes true and that run goes on fetching.
  model.preDownloadWanted = !model.preDownloadPaused;
  model.NotifyMainWindow(LauncherMessage::PreDownloadPage, static_cast<WPARAM>(kPreDownloadPagePaused),
                         static_cast<LPARAM>(kPreDownloadPagePaused));
  model.NotifyGameWindows(LauncherMessage::PreDownloadCode, 0, kPreDownloadCodePaused);
}

// The answer is ignored, as each way of closing the box ends the machine. The call goes through
// the model because this runs on the UI thread, while the state belongs to the worker.
void StopPreDownloadCallback(int32_t) { LauncherData::Instance().StopPreDownload(); }

void PausePreDownloadForCheck(State& preDownload) {
  // Guards the cast below, which would be undefined for a state of another type.
  if (preDownload.GetId() != kPreDownloadStateId) return;
  static_cast<PreDownloadState&>(preDownload).PauseForCheck();
}
