// From process start to the first presented frame of launcher.exe's main window, the browser
// absent (a copy of the executable in a folder without "cef"): each run starts the launcher as
// a first run would find it, in a fresh folder, and takes the time until
// the desktop stand-in has written the window's first present as a PNG file
// (CORVANTH_PRESENT_DIR), then ends the process. The file is written after the frame is on the
// surface, so the figure includes writing it: an upper bound. The median of the runs is the
// figure (target: under 250 ms). The argument is the desktop session: 0 a fresh one each run
// (the machine's first start: the launcher installs its fonts), 1 one kept from run to run (the
// fonts are in place, as at every later start). The launcher's servers are a loopback port where nothing
// listens, so no run reaches beyond the machine.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path BinDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

bool HasMainWindowFrame(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename().string().rfind("Launcher-", 0) == 0) return true;
  }
  return false;
}

// The folder of this benchmark process's runs. The kept session lives in it from repetition to
// repetition (each repetition is a call of the benchmark function), so it is removed only when
// the process ends.
const fs::path& Root() {
  static const struct Folder {
    fs::path path = fs::temp_directory_path() / ("corvanth-launcher-start-" + std::to_string(getpid()));
    ~Folder() {
      std::error_code error;
      fs::remove_all(path, error);
    }
  } folder;
  return folder.path;
}

void BM_LauncherStartToFirstFrame(benchmark::State& state) {
  const fs::path& root = Root();
  int run = 0;
  for (auto _ : state) {
    const fs::path work = root / std::to_string(run++);
    fs::remove_all(work);
    fs::create_directories(work / "save");
    const fs::path session = state.range(0) ? root / "session" : work / "session";
    fs::create_directories(session);
    fs::create_directories(work / "present");
    fs::copy_file(BinDir() / "launcher.exe", work / "launcher.exe");
    std::ofstream(work / "save" / "setting.json") << "{\"GateURLs\": [\"http://127.0.0.1:9/gate/\"]}";

    std::vector<std::string> environment = {"CORVANTH_SESSION_DIR=" + session.string(),
                                            "CORVANTH_PRESENT_DIR=" + (work / "present").string(),
                                            "CORVANTH_PRESENT_LATEST=1"};
    for (char** variable = environ; *variable; ++variable) {
      const std::string text = *variable;
      if (text.rfind("CORVANTH_", 0) != 0) environment.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = (work / "launcher.exe").string();
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) {
      state.SkipWithError("launcher.exe did not start");
      break;
    }
    const auto giveUp = start + std::chrono::seconds(30);
    bool framed = false;
    while (!(framed = HasMainWindowFrame(work / "present")) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto end = std::chrono::steady_clock::now();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!framed) {
      state.SkipWithError("no frame of the main window within 30 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    fs::remove_all(work);
  }
}
BENCHMARK(BM_LauncherStartToFirstFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("kept_session")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(false)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace

BENCHMARK_MAIN();
