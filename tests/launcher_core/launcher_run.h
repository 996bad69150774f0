// A launcher run inside the test process: MainThread on a thread of its own with a model and
// hooks that record what the entry and the threads call, and a stand-in main window that
// counts its notices and closes like the real one (forgets itself, ends the UI loop).
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_hooks.h"
#include "tests/support/recording_state.h"

namespace launchertest {

class LauncherRun {
 public:
  LauncherRun();
  ~LauncherRun();

  // Installs modelHooks, runs MainThread and returns once the main window exists and both
  // threads wait for work.
  void Start();
  // Closes the main window and waits for the run's end.
  void Exit();

  void WaitUntilIdle() const;

  LauncherData model;
  // The model's hooks: the worker's start and end are noted, PrepareStates are recorded.
  ModelHooks modelHooks;
  LauncherHooks hooks;
  // What happened to the update machine's states.
  testsupport::StateJournal states;

  std::atomic<int> launcherChecks{0};
  std::atomic<int> pumps{0};
  std::atomic<int> uiTicks{0};
  std::atomic<DWORD> uiThread{0};
  std::atomic<DWORD> workerThread{0};
  HWND mainWindow() const { return mainWindow_; }

  // What ran, in order.
  std::vector<std::string> Journal() const;
  void Note(std::string entry);

 private:
  static LRESULT CALLBACK MainWindowProcedure(HWND, UINT, WPARAM, LPARAM);
  void CreateMainWindow();

  std::thread thread_;
  HANDLE windowReady_;
  std::atomic<HWND> mainWindow_{nullptr};
  mutable std::mutex lock_;
  std::vector<std::string> journal_;
};

}  // namespace launchertest
