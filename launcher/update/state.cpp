/*
 * Holds what the concrete states share: default answers for callbacks they do not use, and the
 * path from a failure to the user. FailRequest or a state's own code fills code, message and
 * detail, ErrorText joins them, and ShowUpdateError reports that text and puts it in a message
 * box.
 */
#include "launcher/update/state.h"

#include <algorithm>
#include <utility>

#include "base/text_encoding.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/text_keys.h"
#include "launcher/update/patch_policy.h"
#include "launcher/update/update_errors.h"

namespace {

constexpr const char* kErrorActionType = "exception";

}  // namespace

State::State() : State(kGameStage) {}

// Creating any state withdraws the mark that an update error is on screen: the machine has
// moved on, whatever box may still be open.
State::State(int32_t stage) : stage(stage) { LauncherData::Instance().updateErrorShown = false; }

State::~State() = default;

int32_t State::GetId() const { return kBaseStateId; }

// This and the empty bodies below let a state override only the callbacks of the calls it makes.
void State::OnFileDownloaded(int32_t, const std::string&, const std::string&) {}

void State::OnRequestDone(int32_t, const std::string&, const char*, int32_t, const std::string&) {}

void State::OnProbeDone(int32_t, const std::string&, bool, const std::string&) {}

void State::OnProgress(double) {}

bool State::HoldsQueuedReports() const { return false; }

// For code -2, message "Request Failed:timeout" and detail "maps/a.txt" the text is "-2", a line
// break, then "Request Failed:timeout(maps/a.txt)".
std::wstring State::ErrorText() const {
  std::wstring text;
  if (code != 0) text = std::to_wstring(code) + L"\n";
  text += WideFromMultiByte(message, kUtf8CodePage);
  if (!detail.empty()) text += L"(" + WideFromMultiByte(detail, kUtf8CodePage) + L")";
  return text;
}

void State::FailRequest(int32_t requestCode, const std::string& url, const std::string& error) {
  result = -1;
  code = requestCode;
  message = kRequestFailedText + error;
  detail = url;
}

// With base version "1.2.3" and file "patch_list.txt" this gives "patchs/1_2_3/patch_list.txt".
std::string State::BuildPatchPath(const std::string& file) const {
  std::string versionFolder = PatchBaseVersion(stage);
  std::replace(versionFolder.begin(), versionFolder.end(), '.', '_');
  return std::string(kPatchFolderName) + "/" + versionFolder + "/" + file;
}

void State::ReportUpdateError() {
  LauncherData& model = LauncherData::Instance();
  model.ReportLauncherStep(MultiByteFromWide(ErrorText(), kUtf8CodePage), "", "", kErrorActionType, "", true);
  // Stays set until another state is constructed, because the constructor clears it.
  model.updateErrorShown = true;
}

void State::ShowUpdateError(const std::wstring& noButtonKey, const std::wstring& yesButtonKey,
                            std::function<void(int32_t)> callback) {
  LauncherData& model = LauncherData::Instance();
  const std::wstring errorText = ErrorText();
  // Reported before the box is requested, so the error is recorded whether or not a box appears.
  ReportUpdateError();
  MessageBoxRequest request;
  request.titleKey = kErrorNoticeKey;
  // Looked up now: the box shows the text of the language in use when the error came.
  request.contentText = model.LanguageText(kUpdateErrorKey);
  request.detailText = errorText;
  request.noKey = noButtonKey;
  request.yesKey = yesButtonKey;
  request.callback = std::move(callback);
  model.ShowMessageBox(std::move(request));
}
