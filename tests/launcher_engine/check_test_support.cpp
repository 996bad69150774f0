/*
 * Runs an update check against a loopback server and records what it leads to. SetUp points the
 * process-wide model at the server, replaces the later states with recording ones and prepares the
 * update state; RunCheck then starts a PrepareState and ticks it. State changes run on the worker
 * thread and window work on the UI thread, each waited for, so a test can read the recorded
 * vectors once a call returns. The model outlives each test, so TearDown has to put back what a
 * test or a check may have changed.
 */
#include "tests/launcher_engine/check_test_support.h"

#include <filesystem>
#include <memory>

#include "launcher/core/download_hooks.h"
#include "launcher/update/prepare_state.h"
#include "launcher/update/state.h"
#include "launcher/update/state.h"
#include "tests/support/file_bytes.h"

namespace checktest {
namespace {

// Enough ticks for any check to reach its verdict.
constexpr int kTickLimit = 12;

// The states at which a check has reached its verdict; ticking stops there.
bool IsLaterState(int32_t id) {
  return id == kDownloadFilesStateId || id == kEnterGameStateId || id == kExceptionStateId;
}

}  // namespace

// An entry {"a.pak", "abc"} becomes "a.pak": {"md5": "abc", "size": 3}. Nothing is escaped, so a
// path with a quote or a backslash must be passed already escaped for JSON.
std::string MapText(const std::string& version, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string list;
  for (const auto& [path, md5] : entries) {
    if (!list.empty()) list += ",";
    list += "\"" + path + "\": {\"md5\": \"" + md5 + "\", \"size\": " + std::to_string(md5.size()) + "}";
  }
  return "{\"list\": {" + list + "}, \"version\": \"" + version + "\"}";
}

void CheckTest::SetUp() {
  std::filesystem::create_directory("save");
  // A window belongs to the thread that creates it, which is also the only one that may destroy
  // it; hence the UI thread here and in TearDown.
  ui_.RunAndWait([this] {
    mainWindow_ = windows_.Create();
    model().SetMainWindow(mainWindow_);
  });

  model().SetHooks(Hooks());
  model().settingOverrides.GateURLs = {server_.Url(kGateFolder)};
  model().ChangeSettings([](EnvConfig& settings) { settings.gamePath = L"game"; });

  SetLaterStates(RecordedLaterStates());

  worker_.RunAndWait([] { LauncherData::Instance().InitUpdateState(); });
}

LaterStates CheckTest::RecordedLaterStates() {
  LaterStates later;
  later.makeDownloadFilesState = [this](int32_t stage) {
    LaterState asked;
    asked.name = "download";
    asked.stage = stage;
    later_.push_back(asked);
    return testsupport::MakeState(journal_, "download", kDownloadFilesStateId, stage);
  };
  later.makeEnterGameState = [this] {
    LaterState asked;
    asked.name = "enter game";
    later_.push_back(asked);
    return testsupport::MakeState(journal_, "enter game", kEnterGameStateId, kGameStage);
  };
  later.makeExceptionState = [this](int32_t code, const std::string& message, const std::string& detail,
                                    bool retry) {
    later_.push_back({"exception", kGameStage, code, message, detail, retry});
    return testsupport::MakeState(journal_, "exception", kExceptionStateId, kGameStage);
  };
  later.interruptPreDownload = [this](State&) {
    LaterState asked;
    asked.name = "interrupt pre-download";
    later_.push_back(asked);
  };
  return later;
}

ModelHooks CheckTest::Hooks() {
  ModelHooks hooks;
  InstallDownloadHooks(model(), hooks);
  // Set after InstallDownloadHooks so that the recording version is the one that stands. A box is
  // only noted, never shown or answered.
  hooks.showMessageBox = [this](const MessageBoxRequest& request) { boxes_.push_back(request); };
  return hooks;
}

void CheckTest::TearDown() {
  // The update state goes first, while the window, the hooks and the later states it may use are
  // still in place.
  worker_.RunAndWait([] { LauncherData::Instance().ResetUpdateState(); });
  ui_.RunAndWait([this] {
    model().SetMainWindow(nullptr);
    DestroyWindow(mainWindow_);
  });
  SetLaterStates({});
  model().SetHooks({});
  model().settingOverrides = SettingOverrides();
  model().ChangeVersions([](VersionStrings& versions) { versions = VersionStrings(); });
  model().ChangeSettings([](EnvConfig& settings) { settings = EnvConfig(); });
  model().SetPublicIp("");
  model().SetActivityAddr("");
  model().PatchOption = 2;
  model().ForceUpdateLauncher = false;
  model().UseWebExtraParam = false;
  model().DeleteLogTXT = false;
  model().PreDlcCheck = false;
  model().updateErrorShown = false;
  model().retryBoxOpen = false;
  model().resourcesChanged = 0;
  model().messageBoxOpen = false;
  model().messageBoxShown = false;
}

void CheckTest::AnswerDirectory(std::string body, int status) {
  // The body and status are captured by value because the server calls the handler after this
  // function has returned.
  server_.SetHandler(std::string(kGateFolder) + "get/urls", [body, status](const testsupport::HttpRequest&) {
    testsupport::HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
  });
}

std::string CheckTest::GameAnswer(const std::string& inlineMap) const {
  Json::Value answer;
  answer["DlcAddr"] = ContentUrl();
  // The map goes in as a JSON string, with its quotes escaped, not as a nested object.
  if (!inlineMap.empty()) answer["CDN"] = inlineMap;
  return Json::FastWriter().write(answer);
}

std::string CheckTest::LauncherAnswer(const std::string& options) const {
  Json::Value others;
  std::string errors;
  // The options come without outer braces: "A": 1 becomes {"A": 1}. The address is added after the
  // parse, which replaces the whole value and would otherwise drop it. The object is then written
  // to text, so "Others" is JSON inside a JSON string.
  Json::Reader().parse("{" + options + "}", others);
  others["DlcAddr"] = ContentUrl();
  Json::Value answer;
  answer["Others"] = Json::FastWriter().write(others);
  return Json::FastWriter().write(answer);
}

void CheckTest::ServeContent(const std::string& path, const std::string& bytes) {
  server_.AddFile(kContentFolder + path, bytes);
}

void CheckTest::InstallGame(const std::string& mapText) {
  // Written before the version is read, into the folder that SetUp sets as gamePath.
  testsupport::WriteFileBytes("game/version_map.txt", mapText);
  worker_.RunAndWait([] { LauncherData::Instance().ReadGameVersion(); });
}

std::vector<int32_t> CheckTest::RunCheck(int32_t stage) {
  std::vector<int32_t> visited;
  worker_.RunAndWait([&] {
    model().ChangeState(std::make_unique<PrepareState>(stage));
    // The first id is noted here because TickUntilSettled reports only changes made by its ticks.
    visited.push_back(model().CurrentStateSummary().id);
  });
  for (int32_t id : TickUntilSettled()) visited.push_back(id);
  return visited;
}

// Notes an id only when it differs after a tick, so a state that waits for several ticks appears
// once, and two changes within one tick show only the last. If a later state is already current
// the result is empty. Reaching the tick limit is no error: the ids seen so far are returned, and
// the test has to notice the missing verdict.
std::vector<int32_t> CheckTest::TickUntilSettled() {
  std::vector<int32_t> visited;
  worker_.RunAndWait([&] {
    for (int tick = 0; tick < kTickLimit; ++tick) {
      const int32_t before = model().CurrentStateSummary().id;
      if (IsLaterState(before)) return;
      model().TickStates();
      const int32_t after = model().CurrentStateSummary().id;
      if (after != before) visited.push_back(after);
    }
  });
  return visited;
}

std::vector<LPARAM> CheckTest::NoticesOf(UINT message) {
  // Waits on the UI thread before reading the log that its window fills.
  ui_.RunAndWait();
  std::vector<LPARAM> found;
  for (const launchertest::Received& received : windows_.received()) {
    if (received.message == message) found.push_back(received.lParam);
  }
  return found;
}

}  // namespace checktest
