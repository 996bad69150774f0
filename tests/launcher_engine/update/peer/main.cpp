// update-peer: a game check of the launcher's update machine in a process of its own, for the
// tests that kill an update at chosen points and run it again. It runs in the working directory
// with the game folder "game", asks the directory service at GATE_URL and ticks the machine and
// the transfers the way the launcher's worker does until the check ends:
//   update-peer GATE_URL [--segment-size BYTES] [--chunk-bytes BYTES] [--hold-at-chunk N]
//               [--pre-download]
// --segment-size cuts downloads into smaller segments; --chunk-bytes sets the streaming patch
// applier's chunk; --hold-at-chunk makes the process print "held" and wait (to be killed) at the
// N-th chunk boundary of the patches it applies. --pre-download runs the pre-download instead,
// started as the user starts it, with whole files, on a worker thread of its own; it prints
// "pre-download ended" and exits with 0 once the machine has ended.
//
// Prints the end ("enter game", or "exception <code> <message> <detail>") and exits with 0 when
// the game would be entered, 1 on the failure state, 2 on wrong usage or when the check does
// not end in time.
#include <chrono>
#include <cstdio>
#include <future>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "base/framework_thread.h"
#include "base/message_loop_proxy.h"
#include "base/thread_registry.h"
#include "launcher/core/download_hooks.h"
#include "launcher/core/launcher_data.h"
#include "launcher/download/curl_global.h"
#include "launcher/update/download_files_state.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/later_states.h"
#include "launcher/patch/patch_streaming.h"
#include "launcher/update/pre_download_state.h"
#include "launcher/update/prepare_state.h"

namespace {

// Before anything else of the program, and gone after everything else.
const CurlGlobal curlGlobal;

constexpr std::chrono::milliseconds kWorkerTick{2};
constexpr auto kLongestRun = std::chrono::seconds(60);

enum Outcome { kRunning = -1, kEnteredGame = 0, kFailed = 1, kUsage = 2 };
Outcome g_outcome = kRunning;

struct Options {
  std::string gateUrl;
  int64_t segmentSize = kSegmentSize;
  int64_t chunkBytes = kPatchChunkBytes;
  int64_t holdAtChunk = 0;
  bool preDownload = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--segment-size" && hasValue) {
      options.segmentSize = std::strtoll(argv[++i], nullptr, 10);
    } else if (arg == "--chunk-bytes" && hasValue) {
      options.chunkBytes = std::strtoll(argv[++i], nullptr, 10);
    } else if (arg == "--hold-at-chunk" && hasValue) {
      options.holdAtChunk = std::strtoll(argv[++i], nullptr, 10);
    } else if (arg == "--pre-download") {
      options.preDownload = true;
    } else if (options.gateUrl.empty()) {
      options.gateUrl = arg;
    } else {
      return false;
    }
  }
  return !options.gateUrl.empty() && options.segmentSize > 0 && options.chunkBytes > 0;
}

LaterStates PeerLaterStates() {
  LaterStates states;
  states.makeDownloadFilesState = [](int32_t stage) -> std::unique_ptr<State> {
    return std::make_unique<DownloadFilesState>(stage);
  };
  states.makeEnterGameState = []() -> std::unique_ptr<State> {
    std::printf("enter game\n");
    g_outcome = kEnteredGame;
    return nullptr;
  };
  states.makeExceptionState = [](int32_t code, const std::string& message, const std::string& detail,
                                 bool) -> std::unique_ptr<State> {
    std::printf("exception %d %s %s\n", code, message.c_str(), detail.c_str());
    g_outcome = kFailed;
    return nullptr;
  };
  return states;
}

StreamingPatchTestHooks ChunkHooks(const Options& options) {
  StreamingPatchTestHooks hooks;
  hooks.chunkBytes = options.chunkBytes;
  if (options.holdAtChunk <= 0) return hooks;
  hooks.atChunkBoundary = [holdAt = options.holdAtChunk, seen = int64_t{0}](int64_t) mutable {
    if (++seen != holdAt) return;
    std::printf("held\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(kLongestRun);
  };
  return hooks;
}

// The launcher's worker: the pre-download posts its steps to the thread registered as it.
class PeerWorker : public zbase::FrameworkThread {
 public:
  PeerWorker() : FrameworkThread("PeerWorker") {}
  ~PeerWorker() override { Stop(); }

 protected:
  void Init() override { ThreadRegistry::Register(kMiscThreadId); }
  void CleanUp() override { ThreadRegistry::Unregister(); }
};

// Starts the pre-download on the worker and ticks it with the transfers until it has ended.
Outcome RunPreDownload(LauncherData& model) {
  PeerWorker worker;
  if (!worker.Start()) return kUsage;
  model.PatchOption = 0;
  std::promise<bool> ended;
  worker.loop_proxy()->PostTask([&model] {
    model.ReadGameVersion();
    model.InitUpdateState();
    model.preDownloadWanted = true;
  });
  // Posted to the worker after the set-up and before the ticking.
  model.StartPreDownload();
  worker.loop_proxy()->PostTask([&model, &ended] {
    const auto giveUp = std::chrono::steady_clock::now() + kLongestRun;
    bool running = model.PreDownloadMachine() != nullptr;
    while (running && std::chrono::steady_clock::now() < giveUp) {
      DownloadManager::Instance().Pump();
      model.TickStates();
      running = model.PreDownloadMachine() != nullptr;
      std::this_thread::sleep_for(kWorkerTick);
    }
    model.ResetUpdateState();
    ended.set_value(!running);
  });
  const bool finished = ended.get_future().get();
  if (finished) std::printf("pre-download ended\n");
  std::fflush(stdout);
  return finished ? kEnteredGame : kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: update-peer GATE_URL [--segment-size BYTES] [--chunk-bytes BYTES] "
                         "[--hold-at-chunk N] [--pre-download]\n");
    return kUsage;
  }
  std::filesystem::create_directories("save");
  ThreadRegistry::Register(kMiscThreadId);
  LauncherData& model = LauncherData::Instance();
  ModelHooks hooks;
  InstallDownloadHooks(model, hooks);
  model.SetHooks(hooks);
  model.settingOverrides.GateURLs = {options.gateUrl};
  model.ChangeSettings([](EnvConfig& settings) { settings.gamePath = L"game"; });
  SetLaterStates(PeerLaterStates());
  DownloadManager::Instance().SetSegmentSizeForTesting(options.segmentSize);
  SetStreamingPatchHooksForTesting(ChunkHooks(options));
  if (options.preDownload) {
    hooks.makePreDownloadState = [] { return std::make_unique<PreDownloadState>(); };
    model.SetHooks(hooks);
    return RunPreDownload(model);
  }

  model.InitUpdateState();
  model.ChangeState(std::make_unique<PrepareState>(kGameStage));
  const auto giveUp = std::chrono::steady_clock::now() + kLongestRun;
  while (g_outcome == kRunning && std::chrono::steady_clock::now() < giveUp) {
    model.TickStates();
    DownloadManager::Instance().Pump();
    std::this_thread::sleep_for(kWorkerTick);
  }
  std::fflush(stdout);
  model.ResetUpdateState();
  ThreadRegistry::Unregister();
  return g_outcome == kRunning ? kUsage : g_outcome;
}
