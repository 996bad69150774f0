// The fixture of the check tests: the process's model and download manager, a loopback server
// that plays the directory service and the content servers, a main window on the UI thread that
// logs the notices, and the states after a check recorded instead of made.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "launcher/core/launcher_data.h"
#include "launcher/update/later_states.h"
#include "launcher/update/state.h"
#include "tests/launcher_core/message_windows.h"
#include "tests/support/http_server.h"
#include "tests/support/recording_state.h"
#include "tests/support/registered_thread.h"

namespace checktest {

// A state of the later table that a check asked for.
struct LaterState {
  // "download", "enter game", "exception", or "interrupt pre-download".
  std::string name;
  int32_t stage = kGameStage;
  int32_t code = 0;
  std::string message;
  std::string detail;
  bool retry = false;
};

// A version map file in the listed layout: path -> md5 (sizes are the md5's length).
std::string MapText(const std::string& version, const std::vector<std::pair<std::string, std::string>>& entries);

class CheckTest : public testing::Test {
 protected:
  // The server's folders: the directory service and the content servers.
  static constexpr const char* kGateFolder = "/gate/";
  static constexpr const char* kContentFolder = "/dlc/";

  void SetUp() override;
  void TearDown() override;

  static LauncherData& model() { return LauncherData::Instance(); }
  // The model's hooks of every check test: the real download manager, the boxes recorded.
  ModelHooks Hooks();
  // The later states of every check test: recorded in `later_` and made as recording states.
  LaterStates RecordedLaterStates();

  // The "get/urls" answer, whatever the query.
  void AnswerDirectory(std::string body, int status = 200);
  // A game-stage answer naming this server's content folder, with an inline map when given.
  std::string GameAnswer(const std::string& inlineMap = "") const;
  // A launcher-stage answer whose "Others" text holds `options` (JSON members) and the content
  // folder as "DlcAddr".
  std::string LauncherAnswer(const std::string& options) const;
  // A file of the content servers.
  void ServeContent(const std::string& path, const std::string& bytes);

  // The game folder (relative to the working directory) and its installed map.
  void InstallGame(const std::string& mapText);

  // Makes a PrepareState of the stage current on the worker and ticks until a state of the
  // later table has been asked for, the machine waits for the UI thread, or a bound passes.
  // The ids of the states that were current, in order.
  std::vector<int32_t> RunCheck(int32_t stage);
  // Ticks the current state on the worker until a later state is asked for (bounded).
  std::vector<int32_t> TickUntilSettled();

  // The main window's notices of one kind, their lParams.
  std::vector<LPARAM> NoticesOf(UINT message);

  std::string ContentUrl() const { return server_.Url(kContentFolder); }

  testsupport::HttpServer server_;
  launchertest::MessageWindows windows_;
  testsupport::RegisteredThread ui_{kMainThreadId, zbase::MessageLoop::kUI};
  testsupport::RegisteredThread worker_{kMiscThreadId, zbase::MessageLoop::kDefault};
  HWND mainWindow_ = nullptr;
  testsupport::StateJournal journal_;
  std::vector<LaterState> later_;
  std::vector<MessageBoxRequest> boxes_;
};

}  // namespace checktest
