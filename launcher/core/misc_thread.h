// The worker thread (kMiscThreadId): its task loop runs the update machine, the pre-download
// machine and the downloads on a 2 ms tick, and every request and message to the game client.
// Started and stopped by MainThread; everything else here runs on the worker itself.
#pragma once

#include "base/framework_thread.h"
#include "launcher/core/launcher_hooks.h"

class LauncherData;

class MiscThread : public zbase::FrameworkThread {
 public:
  // Every 2 ms while the worker runs.
  static constexpr int64_t kTickMicroseconds = 2000;

  // `model` outlives the thread.
  MiscThread(LauncherData& model, LauncherHooks hooks);
  ~MiscThread() override;

 private:
  // Registers kMiscThreadId, prepares the update state and the download manager, and installs
  // the worker tick. The starting thread waits until this has returned.
  void Init() override;
  // Ends the transfers and the states, then gives up kMiscThreadId.
  void CleanUp() override;

  // The first tick starts the launcher's own check; every tick then steps the current state,
  // the pre-download machine and the downloads.
  void OnWorkerTick();

  LauncherData& model_;
  const LauncherHooks hooks_;
};
