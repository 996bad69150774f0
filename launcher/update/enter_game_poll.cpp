// The idle state's poll for a pre-download of the next game version: the directory service
// names the pre-download hosts and the content servers, the content servers name the version
// they offer now, the pre-download hosts name the next one and its patches; the main window is
// told what the offer would take, or the pre-download starts when the user wants it.
#include <json/json.h>

#include <string>
#include <vector>

#include "base/json_file.h"
#include "base/json_lookup.h"
#include "launcher/core/directory_answers.h"
#include "launcher/core/game_version.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/directory_requests.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/enter_game_state.h"
#include "launcher/update/fetched_map.h"
#include "launcher/update/request_patch_state.h"
#include "launcher/update/state_results.h"

namespace {

// The main window's pre-download page (LauncherMessage::PreDownloadPage).
constexpr WPARAM kNoPreDownloadPage = 0;
constexpr WPARAM kOfferPage = 1;
constexpr WPARAM kFinishedPage = 3;
// A failed request of these steps counts as an empty answer.
constexpr const char* kEmptyAnswer = "{}";

void ShowPreDownloadPage(WPARAM page) {
  LauncherData::Instance().NotifyMainWindow(LauncherMessage::PreDownloadPage, page, 0);
}

// The version the content servers offer now: the "md5" text of the map's "version" entry.
std::string OfferedGameVersion(const std::string& body) {
  Json::Value root;
  Json::Value version;
  std::string errors;
  if (!ParseJson(body, root, errors) || !FindMemberRecursive(root, kVersionEntryName, version) ||
      !version.isObject()) {
    return "";
  }
  const Json::Value& md5 = version["md5"];
  return md5.isString() ? md5.asString() : "";
}

}  // namespace

void EnterGameState::StartPoll() {
  Ask(kAskPreDownloadHosts, DownloadManager::Instance().gateUrls(), BuildPreDownloadRequestPath());
}

void EnterGameState::Ask(QueryStep step, const std::vector<std::string>& mirrors, const std::string& path) {
  queryStep_ = step;
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.SetMirrors(mirrors);
  downloads.DownloadMemory(path, "", &DispatchRequestResult, GetId());
  // A manager stopped meanwhile answers nothing: the poll ends rather than wait forever.
  if (queryStep_ == step) queryStep_ = kNoQuery;
}

void EnterGameState::OnRequestDone(int32_t code, const std::string&, const char* data, int32_t length,
                                   const std::string&) {
  const QueryStep step = static_cast<QueryStep>(queryStep_);
  queryStep_ = kNoQuery;
  const std::string body = code < 0 ? std::string() : AnswerBody(data, length);
  switch (step) {
    case kAskPreDownloadHosts:
      OnPreDownloadHosts(code < 0 ? kEmptyAnswer : body);
      return;
    case kAskContentServers:
      if (code >= 0) OnContentServers(body);
      return;
    case kFetchGameMap:
      if (code >= 0) OnGameMapAnswer(body);
      return;
    case kFetchPreDownloadMap:
      if (code >= 0) OnPreDownloadMapAnswer(body);
      return;
    case kFetchPreDownloadPatchList:
      OnPreDownloadPatchList(code < 0 ? kEmptyAnswer : body);
      return;
    case kNoQuery:
      return;
  }
}

void EnterGameState::OnPreDownloadHosts(const std::string& body) {
  std::string errors;
  // No hosts here still leaves "PreDlcAddr" of the next answer.
  ParsePreDownloadHosts(body, preDownloadHosts_, errors);
  Ask(kAskContentServers, DownloadManager::Instance().gateUrls(), BuildUrlsRequestPath());
}

void EnterGameState::OnContentServers(const std::string& body) {
  std::string errors;
  if (!ParseDlcAddresses(body, dlcList_, preDownloadHosts_, errors, preDownloadHosts_.empty())) return;
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.SetDlcUrls(dlcList_);
  Ask(kFetchGameMap, downloads.dlcUrls(), kGameVersionMapName);
}

void EnterGameState::OnGameMapAnswer(const std::string& body) {
  const std::string offered = OfferedGameVersion(body);
  if (offered.empty()) return;
  LauncherData& model = LauncherData::Instance();
  model.ChangeVersions([&offered](VersionStrings& versions) { versions.remoteGameVersion = offered; });
  if (model.HasGameUpdate()) model.NotifyMainWindow(LauncherMessage::RefreshGameButton, 0, 0);

  // A pre-download that runs or that the user paused is left alone.
  if (model.PreDownloadMachine() || model.preDownloadPaused) return;
  if (!model.preDownloadFolders.empty() && model.PrunePreDownloadFolders() <= 0) {
    ShowPreDownloadPage(kNoPreDownloadPage);
  }
  if (preDownloadHosts_.empty()) {
    ShowPreDownloadPage(kNoPreDownloadPage);
    return;
  }
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.SetDlcUrls(preDownloadHosts_);
  Ask(kFetchPreDownloadMap, downloads.dlcUrls(), kGameVersionMapName);
}

void EnterGameState::OnPreDownloadMapAnswer(const std::string& body) {
  LauncherData& model = LauncherData::Instance();
  std::string errors;
  if (!ParseFetchedMap(kGameStage, body, model.ClearVersionMap(kRemotePreDownloadMap), errors)) return;
  std::string offered;
  VersionValueOfText(body, offered, "");
  if (offered.empty()) return;
  model.ChangeVersions([&offered](VersionStrings& versions) { versions.preDownloadVersion = offered; });
  const VersionStrings versions = model.Versions();
  if (CompareVersions(offered, versions.localGameVersion, versions.remoteGameVersion) != 1) {
    ShowPreDownloadPage(kNoPreDownloadPage);
    return;
  }
  if (model.PatchOption > 0) {
    DownloadManager& downloads = DownloadManager::Instance();
    downloads.SetDlcUrls(preDownloadHosts_);
    Ask(kFetchPreDownloadPatchList, downloads.dlcUrls(), BuildPatchPath(kPatchListName));
    return;
  }
  EvaluatePreDownloadOffer();
}

void EnterGameState::OnPreDownloadPatchList(const std::string& body) {
  std::string errors;
  // A list that does not parse leaves no patches: every file counts whole.
  ParseVersionMap(body, LauncherData::Instance().ClearVersionMap(kPreDownloadPatchMap), errors);
  EvaluatePreDownloadOffer();
}

void EnterGameState::EvaluatePreDownloadOffer() {
  LauncherData& model = LauncherData::Instance();
  const int32_t offer = model.CheckPreDownloadVersion();
  if (offer < 0) {
    ShowPreDownloadPage(kNoPreDownloadPage);
    return;
  }
  if (offer == 0) {
    ShowPreDownloadPage(kFinishedPage);
    return;
  }
  if (model.preDownloadWanted) {
    model.StartPreDownload();
    return;
  }
  if (!model.LoadLocalGameMap()) {
    ShowPreDownloadPage(kNoPreDownloadPage);
    return;
  }
  VersionMap& needed = model.ClearVersionMap(kUpdatePreDownloadMap);
  std::vector<std::string> unused;
  DiffVersionMaps(model.versionMaps[kLocalGameMap], model.versionMaps[kRemotePreDownloadMap], needed, unused);
  if (needed.empty()) {
    ShowPreDownloadPage(kFinishedPage);
    return;
  }
  const VersionMap& patches = model.versionMaps[kPreDownloadPatchMap];
  const bool patchesUsed = model.PatchOption > 0 && !patches.empty();
  int64_t bytes = 0;
  for (const auto& [path, file] : needed) {
    const auto patch = patchesUsed ? patches.find(path) : patches.end();
    bytes += patch != patches.end() ? patch->second.size : file.size;
  }
  model.preDownloadSize = bytes;
  ShowPreDownloadPage(kOfferPage);
}
