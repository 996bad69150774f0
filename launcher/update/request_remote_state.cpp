/*
 * Enter requests the map from the content servers, OnRequestDone parses it, saves it and takes its
 * version, and Tick hands over to the version check or to the failure path. The servers must have
 * been set by the directory answer before this state is entered.
 */
#include "launcher/update/request_remote_state.h"

#include <memory>

#include "base/text_encoding.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/check_version_state.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/fetched_map.h"
#include "launcher/update/later_states.h"
#include "launcher/update/state_results.h"
#include "launcher/update/update_errors.h"

namespace {

constexpr LPARAM kRemoteMapProgress = 95;
constexpr const char* kCannotSaveText = "cannot write ";

}  // namespace

RequestRemoteState::RequestRemoteState(int32_t stage) : State(stage) {}

int32_t RequestRemoteState::GetId() const { return kRequestRemoteStateId; }

void RequestRemoteState::Enter(State*) {
  LauncherData& model = LauncherData::Instance();
  model.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
  // The file names and map keys must be in place before the request, since OnRequestDone uses them
  // during DownloadMemory; the same goes for the reset of result.
  files_ = FilesOfStage(stage);
  result = 0;
  DownloadManager& downloads = DownloadManager::Instance();
  downloads.SetMirrors(downloads.dlcUrls());
  downloads.DownloadMemory(files_.remoteMapName, "", &DispatchRequestResult, GetId());
  // Hashing ends at 90, so the bar moves on from there. The request has finished by now, and the
  // step is reported even when it failed.
  model.NotifyMainWindow(LauncherMessage::CheckProgress, 0, kRemoteMapProgress);
}

void RequestRemoteState::Tick() {
  if (result > 0) {
    HandOver(std::make_unique<CheckVersionState>(stage));
  } else if (result < 0) {
    HandOverFailure(*this);
  }
}

void RequestRemoteState::Exit(State*) {}

void RequestRemoteState::OnRequestDone(int32_t requestCode, const std::string& url, const char* data, int32_t length,
                                       const std::string& error) {
  result = -1;
  if (requestCode < 0) {
    FailRequest(requestCode, url, error);
    return;
  }
  const std::string body = AnswerBody(data, length);
  std::string errors;
  // The map slot is filled before the text is saved, so after a failed save it holds the new
  // entries although result is -1.
  if (!ParseFetchedMap(stage, body, LauncherData::Instance().versionMaps[files_.remoteMapKey], errors)) {
    message = kLoadFailedText + errors;
    detail = body;
    return;
  }
  // Without the saved map the applied update could not be recorded as installed.
  if (!SaveFetchedMap(files_, body)) {
    // The path is wide while message holds UTF-8, hence the conversion.
    message = kLoadFailedText + (kCannotSaveText + MultiByteFromWide(files_.fetchedMapPath, kUtf8CodePage));
    return;
  }
  TakeFetchedMapVersion(stage, body);
  result = 1;
}
