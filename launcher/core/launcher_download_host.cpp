/*
 * Answers the download manager's questions about speed limits, endpoints and install figures from
 * the launcher model, and passes its progress, resume and report calls on to it. The host keeps no
 * state besides the reference to the model. Each getter reads the model anew, so a changed setting
 * shows at the next question. Figures go back through ChangeInstallLog, and notices travel to the
 * main window as messages carrying two numbers.
 */
#include "launcher/core/launcher_download_host.h"

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"

namespace {

// The analytics of paused downloads that go on.
constexpr const char* kResumeDetailId = "16";
constexpr const char* kResumeEventName = "click_launch_continue_download_game";

}  // namespace

int32_t LauncherDownloadHost::SpeedLimitSetting(int32_t mode) {
  const EnvConfig settings = model_.Settings();
  // A result of 0 means that the limit is switched off, whatever speed is stored. Every mode other
  // than 0 gets the pre-download limit.
  if (mode == 0) return settings.downloadLimit ? settings.downloadSpeed : 0;
  return settings.predlcLimit ? settings.predlcSpeed : 0;
}

EndpointOverrides LauncherDownloadHost::Endpoints() {
  const SettingOverrides& overrides = model_.settingOverrides;
  return {overrides.GateURLs, overrides.DlcURLs, overrides.TrackURL};
}

bool LauncherDownloadHost::UseWebExtraParam() { return model_.UseWebExtraParam; }

InstallFigures LauncherDownloadHost::ReadInstallFigures() {
  // One copy of the whole log, so the three figures come from the same moment.
  const InstallLog log = model_.GetInstallLog();
  return {log.downloadSize, log.downloadSpeed, log.downloadTime};
}

void LauncherDownloadHost::StoreInstallFigures(const InstallFigures& figures) {
  // The three figures change in one step, and the log's other fields keep their values.
  model_.ChangeInstallLog([&](InstallLog& log) {
    log.downloadSize = figures.downloadSize;
    log.downloadSpeed = figures.downloadSpeed;
    log.downloadTime = figures.downloadTime;
  });
}

void LauncherDownloadHost::StoreDownloadSize(int64_t bytes) {
  // Leaves the stored speed and time as they are, unlike StoreInstallFigures.
  model_.ChangeInstallLog([&](InstallLog& log) { log.downloadSize = bytes; });
}

void LauncherDownloadHost::NotifyProgress(int64_t totalBytes, int64_t downloadedBytes) {
  model_.NotifyMainWindow(LauncherMessage::DownloadProgress, static_cast<WPARAM>(totalBytes),
                          static_cast<LPARAM>(downloadedBytes));
}

void LauncherDownloadHost::NotifySpeed(int64_t remainingSeconds, int64_t bytesPerSecond) {
  model_.NotifyMainWindow(LauncherMessage::DownloadSpeed, static_cast<WPARAM>(remainingSeconds),
                          static_cast<LPARAM>(bytesPerSecond));
}

// TogglePauseDownload sends no message of its own when it resumes; this is where the main window
// learns of it, with 0 for "not paused".
void LauncherDownloadHost::NotifyResumed() {
  model_.ReportLauncherDetail(kResumeDetailId, "", "", "");
  model_.ReportAttribution(kResumeEventName, "", "", "");
  model_.NotifyMainWindow(LauncherMessage::PauseChanged, 0, 0);
}

void LauncherDownloadHost::ReportDownloadStep(const std::string& actionType, const std::string& speed,
                                              const std::string& size) {
  // The action type comes first in this method but fourth in the model's call; all are strings, so
  // a mix-up would still compile.
  model_.ReportLauncherStep("", speed, size, actionType, "", true);
}

void LauncherDownloadHost::ReportDownloadEnd(const std::string& detailId, const std::string& eventName,
                                             const std::string& speed, const std::string& size,
                                             const std::string& seconds) {
  model_.ReportLauncherDetail(detailId, speed, size, seconds);
  model_.ReportAttribution(eventName, speed, size, seconds);
}
