// The launcher as a real process: a copy of build/bin/launcher.exe in the test's working
// directory (the launcher works in its own folder), started in this test's session folder.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace launchertest {

// Checks `condition` until it holds; the default bound only guards against a hung launcher.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds bound = std::chrono::seconds(60));

// Copies launcher.exe into the test's working directory; its path there.
std::string InstallLauncherCopy();

class LauncherProcess {
 public:
  // Starts the copy with the arguments after the program path.
  explicit LauncherProcess(std::vector<std::string> arguments = {});
  // A process still running here means the test failed on the way: it is killed.
  ~LauncherProcess();
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Waits for the end; the exit code, or -1 when it did not exit normally.
  int Wait();

 private:
  int pid_ = -1;
};

// The launcher main window of another process, once it carries its single-instance mark;
// null when none appears within a generous bound.
HWND WaitForLauncherWindow();

// Waits (bounded) until the window's visibility is `visible`; false when it never was.
bool WaitForVisibility(HWND window, bool visible);

// Starts launcher.exe into `launcher` and asks its main window to show; the window once it is
// visible, null when it never came up.
HWND StartShownLauncher(std::unique_ptr<LauncherProcess>& launcher);

}  // namespace launchertest
