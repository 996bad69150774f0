/*
 * Each function asks the model afresh and stores nothing, so an answer holds only for the moment
 * of the call.
 */
#include "launcher/windows/update_activity.h"

#include "launcher/core/launcher_data.h"
#include "launcher/update/pre_download_state.h"
#include "launcher/update/state.h"

bool UpdateRunning(const LauncherData& model) {
  const StateSummary current = model.CurrentStateSummary();
  if (current.id == kNoState) return false;
  if (current.stage == kLauncherStage) return true;
  // Relies on the state ids being numbered in order from the preparation to the apply: an id added
  // between those two counts as running.
  return current.id >= kPrepareStateId && current.id <= kApplyUpdateStateId;
}

bool UpdateMachineIdle(const LauncherData& model) { return model.stateMachineStarted && !UpdateRunning(model); }

bool BusyForPreDownload(const LauncherData& model) {
  const int32_t id = model.CurrentStateSummary().id;
  return id >= kPrepareStateId && id <= kApplyUpdateStateId && id != kRequestPatchStateId;
}

bool PreDownloading(const LauncherData& model) {
  return model.preDownloadExists && model.preDownloadStep == kPreDownloadFiles;
}
