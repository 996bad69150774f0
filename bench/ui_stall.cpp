// bench_ui_stall GATE_URL
//
// The longest stall of launcher.exe's UI thread while the game downloads at full speed. A copy
// of launcher.exe runs in the working directory (the browser absent), its servers the directory
// answer at GATE_URL; once its window is up it is asked, as the tray's "check and play" does, to
// check and install the game into "Corvanth Game". Meanwhile a ping, a message sent to the main
// window from this process, goes out every few milliseconds: a cross-process send returns only
// once the window's thread has handled it, so the time it takes is how long that thread was busy
// with something else. The pings run until the installed map is in place (the update finished)
// or the run limit passes. Prints the number of pings, the longest answer delays while files
// were downloading and over the whole run, and ends with status 0 when the download finished.
// Target: no answer delay of 16 ms or more while files download.
//
// The launcher also keeps a record of its UI thread (CORVANTH_UI_WATCH, platform/user/ui_watch.h),
// which tells the program's own stalls apart from the stand-in's delivery across processes: the
// longest stretch the thread stayed away from its queue, the longest wait of a posted message
// (the update engine's notices are posted), and the slowest ping's way through the receiver.
//
// Run it through bench/ui_stall.sh, which serves a game over loopback nginx and sets up the
// session folder (CORVANTH_SESSION_DIR) this process and the launcher share.
#include <windows.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher/core/launcher_message.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPingPeriod = std::chrono::milliseconds(4);
constexpr auto kRunLimit = std::chrono::minutes(10);
constexpr double kTargetMillis = 16;
const fs::path kGame = "Corvanth Game";

struct Ping {
  double millis;
  bool downloading;  // sent while the update's files were coming in
  double runningMillis;  // of the delay, the UI thread ran this long
  double waitingMillis;  // and waited this long for a processor
};

// The UI thread's (the process's first thread's) time on a processor and time waiting for one,
// in ms, from the kernel's scheduler statistics; zeros when unreadable.
struct ThreadTimes {
  double running = 0;
  double waiting = 0;
};
ThreadTimes TimesOf(pid_t pid) {
  ThreadTimes times;
  std::ifstream stats("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
  unsigned long long running = 0, waiting = 0;
  if (stats >> running >> waiting) times = ThreadTimes{running / 1e6, waiting / 1e6};
  return times;
}

HWND WaitForLauncherWindow(Clock::time_point giveUp) {
  while (Clock::now() < giveUp) {
    HWND found = FindWindowW(L"Launcher", nullptr);
    if (found && GetPropW(found, kLauncherWindowProperty) == found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return nullptr;
}

// The longest delays with what the UI thread did meanwhile: run (its own work) or wait for a
// processor (the machine's load).
void PrintWorst(const std::vector<Ping>& pings) {
  std::vector<Ping> sorted;
  for (const Ping& ping : pings) {
    if (ping.downloading) sorted.push_back(ping);
  }
  std::sort(sorted.begin(), sorted.end(), [](const Ping& a, const Ping& b) { return a.millis > b.millis; });
  for (size_t i = 0; i < std::min<size_t>(5, sorted.size()); ++i) {
    std::printf("  %.1f ms: the UI thread ran %.1f ms, waited for a processor %.1f ms\n", sorted[i].millis,
                sorted[i].runningMillis, sorted[i].waitingMillis);
  }
}

void PrintLongest(const char* what, std::vector<double> delays) {
  std::sort(delays.begin(), delays.end(), std::greater<>());
  std::printf("%s: %zu pings, longest", what, delays.size());
  for (size_t i = 0; i < std::min<size_t>(5, delays.size()); ++i) std::printf(" %.1f", delays[i]);
  if (!delays.empty()) std::printf(" ms, median %.2f ms", delays[delays.size() / 2]);
  std::printf("\n");
}

// What the launcher's UI thread record says of [from, to] (CLOCK_MONOTONIC nanoseconds, which
// steady_clock reads too).
void PrintWatch(const fs::path& record, pid_t ui, uint64_t from, uint64_t to) {
  std::ifstream in(record);
  std::string line;
  double busy = 0, posted = 0, send = 0, answer = 0;
  std::string slowestSend;
  int busyCount = 0, postedCount = 0, sendCount = 0, answerCount = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    unsigned long long at = 0;
    long thread = 0;
    std::string kind;
    double millis = 0;
    if (!(fields >> at >> thread >> kind >> millis) || thread != ui || at < from || at > to) continue;
    if (kind == "busy") {
      ++busyCount;
      busy = std::max(busy, millis);
    } else if (kind == "posted") {
      ++postedCount;
      posted = std::max(posted, millis);
    } else if (kind == "answer") {
      ++answerCount;
      answer = std::max(answer, millis);
    } else if (kind == "send") {
      ++sendCount;
      if (millis > send) slowestSend = line.substr(line.find("send"));
      send = std::max(send, millis);
    }
  }
  std::printf("the UI thread's own record while downloading (stretches of 4 ms or more):\n");
  std::printf("  away from its queue: %d times, longest %.1f ms\n", busyCount, busy);
  std::printf("  a posted message waited: %d times, longest %.0f ms\n", postedCount, posted);
  std::printf("  waited for the answer to a message it sent: %d times, longest %.1f ms\n", answerCount, answer);
  std::printf("  a ping from this process took inside the launcher: %d times, longest %s\n", sendCount,
              slowestSend.empty() ? "-" : slowestSend.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_ui_stall GATE_URL\n");
    return 2;
  }
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  fs::copy_file(bin / "launcher.exe", "launcher.exe", fs::copy_options::overwrite_existing);
  fs::create_directories("save");
  std::ofstream("save/setting.json") << "{\"GateURLs\": [\"" << argv[1] << "\"]}";

  std::string program = (fs::current_path() / "launcher.exe").string();
  char* launcherArgv[] = {program.data(), nullptr};
  const fs::path watchRecord = fs::current_path() / "ui_watch.txt";
  std::vector<std::string> environment = {"CORVANTH_UI_WATCH=" + watchRecord.string()};
  for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, launcherArgv, envp.data()) != 0) {
    std::fprintf(stderr, "bench_ui_stall: launcher.exe did not start\n");
    return 1;
  }
  const auto giveUp = Clock::now() + kRunLimit;
  HWND window = WaitForLauncherWindow(Clock::now() + std::chrono::seconds(60));
  if (!window) {
    std::fprintf(stderr, "bench_ui_stall: no launcher window\n");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 1;
  }
  // The launcher first checks itself; the request is repeated until the game check has begun.
  PostMessageW(window, LauncherMessage::ShowMain, kShowMainThenGameCheck, kShowMainEnterGame);

  std::vector<Ping> pings;
  Clock::time_point downloadFrom = Clock::time_point::max(), downloadTo = Clock::time_point::min();
  bool finished = false;
  auto nextRequest = Clock::now() + std::chrono::milliseconds(500);
  while (Clock::now() < giveUp) {
    const bool downloading = fs::exists(kGame / "tmp_version_map.txt");
    if (fs::exists(kGame / "version_map.txt")) {
      finished = true;
      break;
    }
    if (!downloading && Clock::now() > nextRequest) {
      PostMessageW(window, LauncherMessage::ShowMain, kShowMainThenGameCheck, kShowMainEnterGame);
      nextRequest = Clock::now() + std::chrono::milliseconds(500);
    }
    if (!IsWindow(window)) break;
    const ThreadTimes before = TimesOf(pid);
    const auto sent = Clock::now();
    SendMessageW(window, WM_NULL, 0, 0);
    const double millis = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    const ThreadTimes after = TimesOf(pid);
    pings.push_back(Ping{millis, downloading, after.running - before.running, after.waiting - before.waiting});
    if (downloading) {
      downloadFrom = std::min(downloadFrom, sent);
      downloadTo = Clock::now();
    }
    std::this_thread::sleep_until(sent + kPingPeriod);
  }
  PostMessageW(window, LauncherMessage::ExitLauncher, 0, 0);
  const auto exitBound = Clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < exitBound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  std::vector<double> all;
  std::vector<double> downloading;
  for (const Ping& ping : pings) {
    all.push_back(ping.millis);
    if (ping.downloading) downloading.push_back(ping.millis);
  }
  PrintLongest("while downloading", downloading);
  PrintWorst(pings);
  PrintLongest("whole run", all);
  if (downloadFrom < downloadTo) {
    auto nanos = [](Clock::time_point at) {
      return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count());
    };
    PrintWatch(watchRecord, pid, nanos(downloadFrom), nanos(downloadTo));
  }
  const double longest = downloading.empty() ? 0 : *std::max_element(downloading.begin(), downloading.end());
  std::printf("longest stall: %.1f ms (target < %.0f ms): %s\n", longest, kTargetMillis,
              longest < kTargetMillis ? "met" : "MISSED");
  if (!finished) std::fprintf(stderr, "bench_ui_stall: the download did not finish\n");
  return finished ? 0 : 1;
}
