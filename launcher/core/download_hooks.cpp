/*
 * Binds the hooks of the model and of the threads to the single download manager, which each
 * lambda fetches anew when it is called. The host is set before Init and taken away after
 * Shutdown, so the manager has it for its whole working time. The worker's tick moves the
 * transfers first and then lets a queued report go if the current state allows it.
 */
#include "launcher/core/download_hooks.h"

#include <memory>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_download_host.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/state.h"

namespace {

// The analytics of a pause while files were moving.
constexpr const char* kPauseDetailId = "15";
// This name and the id above are among those whose events carry the download's figures, so they
// must match the analytics side.
constexpr const char* kPauseEventName = "click_launch_pause_game";

}  // namespace

void InstallDownloadHooks(LauncherData& model, ModelHooks& hooks) {
  // The hooks own the host; the manager holds it only between the worker's start and end.
  auto host = std::make_shared<LauncherDownloadHost>(model);
  // The captured copy keeps the host alive while the manager holds a bare pointer, so this hook
  // must not be destroyed or replaced before the manager has been stopped.
  hooks.initDownloadManager = [host] {
    DownloadManager& manager = DownloadManager::Instance();
    manager.SetHost(host.get());
    manager.Init();
  };
  hooks.stopDownloadManager = [] {
    DownloadManager& manager = DownloadManager::Instance();
    manager.Shutdown();
    manager.SetHost(nullptr);
  };
  hooks.downloadsPaused = [] { return DownloadManager::Instance().IsPaused(); };
  hooks.pauseDownloads = [] { DownloadManager::Instance().Pause(); };
  hooks.resumeDownloads = [] { DownloadManager::Instance().Resume(); };
  hooks.reportPause = [] {
    DownloadManager& manager = DownloadManager::Instance();
    manager.ReportProgress(kPausedProgressAction);
    manager.ReportDownloadEnd(kPauseDetailId, kPauseEventName, true);
  };
  hooks.addSpeedSample = [](double bytesPerSecond) { DownloadManager::Instance().AddSpeedSample(bytesPerSecond); };
  hooks.setSpeedLimit = [](int32_t mode) { DownloadManager::Instance().SetSpeedLimit(mode); };
}

void InstallDownloadHooks(LauncherData& model, LauncherHooks& hooks) {
  hooks.pumpDownloads = [&model] { RunDownloadTick(model); };
  hooks.stopDownloads = [] { DownloadManager::Instance().Stop(); };
}

void RunDownloadTick(LauncherData& model) {
  DownloadManager& manager = DownloadManager::Instance();
  manager.Pump();
  const State* state = model.CurrentState();
  // Without a current state the queue waits. One body leaves per tick, so ten queued bodies need
  // at least ten ticks.
  if (state && state->GetId() == kEnterGameStateId && !state->HoldsQueuedReports()) manager.FlushOneTracking();
}
