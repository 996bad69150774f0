// What the download manager needs from the launcher model: the user's speed-limit settings,
// the developer overrides of the endpoints, one remote option, the install statistics, the
// notices to the main window and the analytics of the downloads. The launcher core implements
// it over LauncherData and hands it to DownloadManager::SetHost. What a host leaves alone
// answers as no host at all: the downloads run unlimited on the built-in endpoints and tell
// nobody.
//
// Threads: every operation is called on the worker thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The endpoints "setting.json" names instead of the built-in ones and the directory
// service's; an empty one changes nothing.
struct EndpointOverrides {
  std::vector<std::string> gateUrls;
  std::vector<std::string> dlcUrls;
  std::string trackUrl;
};

// The figures of the install statistics that the downloads keep.
struct InstallFigures {
  // Bytes the last batch found or brought, its bytes per second and seconds so far.
  int64_t downloadSize = 0;
  int64_t downloadSpeed = 0;
  int64_t downloadTime = 0;
};

class DownloadHost {
 public:
  virtual ~DownloadHost() = default;

  // The speed limit of the user's settings for `mode` (0 game downloads, 1 pre-downloads):
  // kilobytes per second while the limit is switched on, 0 while it is off.
  virtual int32_t SpeedLimitSetting(int32_t /*mode*/) { return 0; }
  virtual EndpointOverrides Endpoints() { return {}; }
  // The directory service's option that makes every file URL unique (against stale caches).
  virtual bool UseWebExtraParam() { return false; }

  // The install statistics.
  virtual InstallFigures ReadInstallFigures() { return {}; }
  virtual void StoreInstallFigures(const InstallFigures& /*figures*/) {}
  // The bytes of the batch that were found already on disk ("downloadSize").
  virtual void StoreDownloadSize(int64_t /*bytes*/) {}

  // The batch's progress, for the main window.
  virtual void NotifyProgress(int64_t /*totalBytes*/, int64_t /*downloadedBytes*/) {}
  // The batch's speed (bytes per second) and the seconds it still needs, for the main window.
  virtual void NotifySpeed(int64_t /*remainingSeconds*/, int64_t /*bytesPerSecond*/) {}
  // The user's pause has ended: the main window and the analytics are told.
  virtual void NotifyResumed() {}

  // Analytics, sent at once: a step of the downloads ("pause", "done", ...) with its speed
  // (MiB per second) and size (GiB), and the end of a download with its detail action id,
  // its attribution event name, speed, size and seconds.
  virtual void ReportDownloadStep(const std::string& /*actionType*/, const std::string& /*speed*/,
                                  const std::string& /*size*/) {}
  virtual void ReportDownloadEnd(const std::string& /*detailId*/, const std::string& /*eventName*/,
                                 const std::string& /*speed*/, const std::string& /*size*/,
                                 const std::string& /*seconds*/) {}
};
