// The download manager's view of the launcher model: the user's speed limits, the endpoint
// overrides of "setting.json", the install statistics, the notices to the main window and the
// reports of the downloads' figures.
//
// Threads: the download manager calls it on the worker; what it reads and changes of the model
// goes through the model's guarded operations.
#pragma once

#include "launcher/download/download_host.h"

class LauncherData;

class LauncherDownloadHost : public DownloadHost {
 public:
  // `model` outlives the host.
  explicit LauncherDownloadHost(LauncherData& model) : model_(model) {}

  int32_t SpeedLimitSetting(int32_t mode) override;
  EndpointOverrides Endpoints() override;
  bool UseWebExtraParam() override;
  InstallFigures ReadInstallFigures() override;
  void StoreInstallFigures(const InstallFigures& figures) override;
  void StoreDownloadSize(int64_t bytes) override;
  void NotifyProgress(int64_t totalBytes, int64_t downloadedBytes) override;
  void NotifySpeed(int64_t remainingSeconds, int64_t bytesPerSecond) override;
  void NotifyResumed() override;
  void ReportDownloadStep(const std::string& actionType, const std::string& speed, const std::string& size) override;
  void ReportDownloadEnd(const std::string& detailId, const std::string& eventName, const std::string& speed,
                         const std::string& size, const std::string& seconds) override;

 private:
  LauncherData& model_;
};
