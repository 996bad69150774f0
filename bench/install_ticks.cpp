// bench_install_ticks GATE_URL
//
// How long the worker's ticks last during a first install. The game check runs as the launcher
// runs it (the directory service, the remote map, the version check, the download of every file
// and the apply), against the content that GATE_URL's directory answer names, into the folder
// "game" below the working directory; the ticks are the worker's own (the current state's
// Tick, then the download step), every 2 ms, as MiscThread paces them. Prints the number of
// ticks, the longest ones with the state that was current, and the share of ticks over 50 ms,
// and ends with status 0 when the install ended in the game state.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "launcher/core/download_hooks.h"
#include "launcher/core/launcher_data.h"
#include "launcher/download/curl_global.h"
#include "launcher/update/download_files_state.h"
#include "launcher/update/later_states.h"
#include "launcher/update/prepare_state.h"
#include "launcher/update/state.h"

namespace {

// Before anything else of the program, and gone after everything else.
const CurlGlobal curlGlobal;

constexpr auto kTickPeriod = std::chrono::milliseconds(2);
constexpr auto kRunLimit = std::chrono::minutes(20);
constexpr double kLongTickMillis = 50;

// Where a check ends: the game, or the failure with its texts.
class EndState : public State {
 public:
  EndState(int32_t id, std::string what) : State(kGameStage), id_(id), what_(std::move(what)) {}
  int32_t GetId() const override { return id_; }
  void Enter(State*) override {}
  void Tick() override {}
  void Exit(State*) override {}
  const std::string& what() const { return what_; }

 private:
  int32_t id_;
  std::string what_;
};

struct Tick {
  double millis;
  double statesMillis;  // of which the states' ticks
  int32_t stateId;
};

const char* StateName(int32_t id) {
  switch (id) {
    case kPrepareStateId:
      return "PrepareState";
    case kRequestRemoteStateId:
      return "RequestRemoteState";
    case kCheckVersionStateId:
      return "CheckVersionState";
    case kRequestPatchStateId:
      return "RequestPatchState";
    case kDownloadFilesStateId:
      return "DownloadFilesState";
    case kApplyUpdateStateId:
      return "ApplyUpdateState";
    default:
      return "another state";
  }
}

void InstallStates(LauncherData& model, const std::string& gateUrl) {
  ModelHooks hooks;
  InstallDownloadHooks(model, hooks);
  hooks.makePrepareState = [](int32_t stage) -> std::unique_ptr<State> { return std::make_unique<PrepareState>(stage); };
  model.SetHooks(hooks);
  LaterStates later;
  later.makeDownloadFilesState = [](int32_t stage) -> std::unique_ptr<State> {
    return std::make_unique<DownloadFilesState>(stage);
  };
  later.makeEnterGameState = []() -> std::unique_ptr<State> { return std::make_unique<EndState>(kEnterGameStateId, ""); };
  later.makeExceptionState = [](int32_t code, const std::string& message, const std::string& detail,
                                bool) -> std::unique_ptr<State> {
    return std::make_unique<EndState>(kExceptionStateId, std::to_string(code) + " " + message + " " + detail);
  };
  SetLaterStates(later);
  model.settingOverrides.GateURLs = {gateUrl};
  model.ChangeSettings([](EnvConfig& settings) { settings.gamePath = L"game"; });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_install_ticks GATE_URL\n");
    return 2;
  }
  LauncherData& model = LauncherData::Instance();
  InstallStates(model, argv[1]);
  model.InitUpdateState();
  model.ChangeState(std::make_unique<PrepareState>(kGameStage));

  std::vector<Tick> ticks;
  const auto start = std::chrono::steady_clock::now();
  auto ended = [&model] {
    const int32_t id = model.CurrentStateSummary().id;
    return id == kEnterGameStateId || id == kExceptionStateId;
  };
  while (!ended() && std::chrono::steady_clock::now() - start < kRunLimit) {
    const int32_t stateId = model.CurrentStateSummary().id;
    const auto tickStart = std::chrono::steady_clock::now();
    // MiscThread's tick: the states, then the download step.
    model.TickStates();
    const auto statesEnd = std::chrono::steady_clock::now();
    RunDownloadTick(model);
    const auto tickEnd = std::chrono::steady_clock::now();
    ticks.push_back({std::chrono::duration<double, std::milli>(tickEnd - tickStart).count(),
                     std::chrono::duration<double, std::milli>(statesEnd - tickStart).count(), stateId});
    std::this_thread::sleep_for(kTickPeriod);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto* end = dynamic_cast<const EndState*>(model.CurrentState());
  const bool installed = end && end->GetId() == kEnterGameStateId;
  model.ResetUpdateState();

  std::vector<Tick> longest = ticks;
  std::sort(longest.begin(), longest.end(), [](const Tick& a, const Tick& b) { return a.millis > b.millis; });
  const size_t over = static_cast<size_t>(std::count_if(ticks.begin(), ticks.end(),
                                                        [](const Tick& tick) { return tick.millis > kLongTickMillis; }));
  std::printf("install: %s in %.1f s, %zu ticks\n", installed ? "done" : "FAILED", seconds, ticks.size());
  if (end && !installed) std::printf("failure: %s\n", end->what().c_str());
  for (size_t i = 0; i < std::min<size_t>(5, longest.size()); ++i) {
    std::printf("tick of %.1f ms in %s (%.1f ms of it the state's)\n", longest[i].millis,
                StateName(longest[i].stateId), longest[i].statesMillis);
  }
  std::printf("ticks over %.0f ms: %zu\n", kLongTickMillis, over);
  std::printf("longest tick: %.1f ms\n", longest.empty() ? 0.0 : longest.front().millis);
  return installed ? 0 : 1;
}
