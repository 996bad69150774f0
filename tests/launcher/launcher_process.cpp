/*
 * Starts a copy of the launcher with posix_spawn and watches it from outside through its main
 * window. The LauncherProcess constructor makes the copy and starts it; StartShownLauncher then
 * chains a wait for the marked window, a posted show request and a wait for visibility, both waits
 * polling through Eventually.
 */
#include "tests/launcher/launcher_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "launcher/core/launcher_message.h"
#include "tests/support/test_dirs.h"

extern char** environ;

namespace launchertest {

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  const auto giveUp = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    // The clock is read only after a failed check, so the condition runs at least once, and once
    // more after the last sleep.
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string InstallLauncherCopy() {
  const std::string copy = testsupport::WorkDir() + "/launcher.exe";
  if (!std::filesystem::exists(copy)) {
    std::filesystem::copy_file(testsupport::BinDir() + "/launcher.exe", copy);
  }
  return copy;
}

LauncherProcess::LauncherProcess(std::vector<std::string> arguments) {
  std::string program = InstallLauncherCopy();
  // The pointers lead into `program` and `arguments`, which must outlive the spawn call.
  std::vector<char*> argv = {program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0) pid_ = pid;
}

LauncherProcess::~LauncherProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  Wait();
}

int LauncherProcess::Wait() {
  int status = 0;
  if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
  // Once reaped, the id may be reused by the system; clearing it keeps the destructor from killing
  // a stranger.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

HWND WaitForLauncherWindow() {
  HWND found = nullptr;
  Eventually([&] {
    found = FindWindowW(L"Launcher", nullptr);
    return found && GetPropW(found, kLauncherWindowProperty) == found;
  });
  // Checked again because a timeout can leave an unmarked window in `found`.
  return found && GetPropW(found, kLauncherWindowProperty) == found ? found : nullptr;
}

bool WaitForVisibility(HWND window, bool visible) {
  return Eventually([&] { return (IsWindowVisible(window) != FALSE) == visible; });
}

HWND StartShownLauncher(std::unique_ptr<LauncherProcess>& launcher) {
  launcher = std::make_unique<LauncherProcess>();
  HWND main = WaitForLauncherWindow();
  if (!main) return nullptr;
  PostMessageW(main, LauncherMessage::ShowMain, kShowMainOnly, 0);
  return WaitForVisibility(main, true) ? main : nullptr;
}

}  // namespace launchertest
