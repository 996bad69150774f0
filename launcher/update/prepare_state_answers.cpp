// The directory service's "get/urls" answer as each stage reads it. The answer is outside
// input: a member of the wrong type makes it unusable, never ends the process.
#include <json/json.h>

#include <string>
#include <vector>

#include "base/folders.h"
#include "base/json_file.h"
#include "base/json_lookup.h"
#include "base/launcher_dirs.h"
#include "base/path_text.h"
#include "base/whole_file.h"
#include "launcher/core/directory_answers.h"
#include "launcher/core/launcher_data.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/fetched_map.h"
#include "launcher/update/prepare_state.h"
#include "launcher/update/update_errors.h"

namespace {

constexpr const char* kOthersMember = "Others";
constexpr const char* kDlcAddrMember = "DlcAddr";
constexpr const char* kCdnMember = "CDN";
constexpr const char* kPatchOptionKey = "PatchOption";
constexpr const char* kUseWebExtraParamKey = "UseWebExtraParam";
constexpr const char* kDeleteLogKey = "DeleteLogTXT";
constexpr const char* kPreDlcCheckKey = "PreDlcCheck";
constexpr const char* kTransToGameKey = "TransToGame";
constexpr const char* kActivityAddrKey = "ActivityAddr";
constexpr const char* kForceUpdateLauncherKey = "ForceUpdateLauncher";

// Takes a boolean option when the answer has one.
void ReadFlag(const Json::Value& options, const char* key, std::atomic<bool>& flag) {
  // A missing or non-boolean member leaves the flag as it was, so a value from an earlier answer
  // stays in force.
  Json::Value value;
  if (FindMemberRecursive(options, key, value) && value.isBool()) flag = value.asBool();
}

}  // namespace

// Assumes failure and sets result to 1 only at the end, so every early return counts as a failed
// check. Options are applied as they are read: for {"Others":"{\"PreDlcCheck\":true}"} the inner
// text is parsed as a second document and PreDlcCheck becomes true, yet result stays -1 because no
// "DlcAddr" follows.
void PrepareState::ReadLauncherAnswer(int32_t requestCode, const std::string& body) {
  result = -1;
  LauncherData& model = LauncherData::Instance();
  Json::Value root;
  Json::Value othersText;
  Json::Value options;
  std::string errors;
  // "Others" is a text that holds the options as JSON.
  if (requestCode < 0 || !ParseJson(body, root, errors) || !FindMemberRecursive(root, kOthersMember, othersText) ||
      !othersText.isString() || !ParseJson(othersText.asString(), options, errors)) {
    return;
  }

  Json::Value value;
  if (FindMemberRecursive(options, kPatchOptionKey, value) && value.isInt()) model.PatchOption = value.asInt();
  ReadFlag(options, kUseWebExtraParamKey, model.UseWebExtraParam);
  ReadFlag(options, kDeleteLogKey, model.DeleteLogTXT);
  ReadFlag(options, kPreDlcCheckKey, model.PreDlcCheck);
  // Written out as it came, whatever its type. An answer without this member leaves the file of an
  // earlier one in place.
  if (FindMemberRecursive(options, kTransToGameKey, value)) {
    WriteJsonFile(NormalizePath(GetSaveDirA(), true) + kTransToGameFileName, value);
  }

  std::vector<std::string> contentServers;
  if (!FindMemberRecursive(options, kDlcAddrMember, value) || !ReadStringList(value, contentServers)) return;
  DownloadManager::Instance().SetDlcUrls(contentServers);
  if (FindMemberRecursive(options, kActivityAddrKey, value) && value.isString()) model.SetActivityAddr(value.asString());
  // Unlike the flags above, this one is cleared first, so an answer without the option switches it
  // off. What the text says is not looked at: being non-empty is enough to switch it on.
  model.ForceUpdateLauncher = false;
  std::string force;
  if (FindMemberRecursive(options, kForceUpdateLauncherKey, value) && ScalarText(value, force) && !force.empty()) {
    model.ForceUpdateLauncher = true;
  }
  result = 1;
}

// Each failure leaves its own texts: a failed request the code and URL, an unparsable body the
// parser's errors, a missing or malformed server list a fixed message. The last two also keep the
// body as detail.
void PrepareState::ReadGameAnswer(int32_t requestCode, const std::string& url, const std::string& body,
                                  const std::string& error) {
  result = -1;
  if (requestCode < 0) {
    FailRequest(requestCode, url, error);
    return;
  }
  Json::Value root;
  std::string errors;
  if (!ParseJson(body, root, errors)) {
    message = kParseFailedText + errors;
    SetAnswerDetail(body);
    return;
  }
  Json::Value value;
  std::vector<std::string> contentServers;
  if (!FindMemberRecursive(root, kDlcAddrMember, value) || !ReadStringList(value, contentServers)) {
    message = kInvalidDlcAddrText;
    SetAnswerDetail(body);
    return;
  }
  // Set before the map is looked at, because the later requests need the servers either way:
  // RequestRemoteState and RequestPatchState both take their mirrors from dlcUrls().
  DownloadManager::Instance().SetDlcUrls(contentServers);

  // The remote map may come with the answer; when it is not usable it is fetched instead.
  if (FindMemberRecursive(root, kCdnMember, value) && value.isString()) {
    const std::string text = value.asString();
    // Parsing comes first, so that only a usable text is saved, and the version is taken only once
    // both have worked. If either fails, the flag stays false while result still becomes 1, and
    // Tick moves on to RequestRemoteState, which fills the same map slot.
    if (ParseFetchedMap(stage, text, LauncherData::Instance().versionMaps[files_.remoteMapKey], errors) &&
        SaveFetchedMap(files_, text)) {
      TakeFetchedMapVersion(stage, text);
      inlineMapAccepted_ = true;
    }
  }
  result = 1;
}

// The body is the detail from the start, so it is what remains when it is short enough or when
// saving it fails. A body of exactly kLongestShownAnswer bytes is still shown whole.
void PrepareState::SetAnswerDetail(const std::string& body) {
  detail = body;
  if (body.size() <= kLongestShownAnswer) return;
  if (!IsDirectory(GetExceptionDirW())) CreateDirectories(GetExceptionDirW());
  // The note says the answer was saved only when it was.
  if (WriteWholeFile(NormalizePath(GetExceptionDirW(), true) + kSavedAnswerName, body)) detail = kSavedAnswerDetail;
}
