// The UI thread (kMainThreadId): the process's own thread runs it with the window-message loop.
// It loads the model, starts the worker (MiscThread) and waits for its start, starts the UI
// framework, installs the 500 ms UI tick and shows the main window. When the main window has
// closed and the loop has ended, CleanUp stops the worker and hands over to the temporary
// launcher copy when a launcher update left files waiting.
#pragma once

#include <memory>

#include "base/framework_thread.h"
#include "launcher/core/launcher_hooks.h"
#include "launcher/core/misc_thread.h"

class LauncherData;

class MainThread : public zbase::FrameworkThread {
 public:
  // Every 500 ms while the UI thread runs.
  static constexpr int64_t kTickMicroseconds = 500000;

  // `model` outlives the thread.
  MainThread(LauncherData& model, LauncherHooks hooks);
  // Deletes a worker that is left.
  ~MainThread() override;

 private:
  void Init() override;
  void CleanUp() override;

  // Sends the main window LauncherMessage::UiTick.
  void OnUiTick();

  LauncherData& model_;
  const LauncherHooks hooks_;
  // The worker, from Init until CleanUp.
  std::unique_ptr<MiscThread> miscThread;
};
