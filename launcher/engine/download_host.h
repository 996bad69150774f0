// What the download manager needs from the launcher model: the user's speed-limit settings,
// one remote option, the install log and the notices to the main window. The launcher core
// implements it over LauncherData and hands it to DownloadManager::SetHost; without a host the
// downloads run unlimited and tell nobody.
//
// Threads: every operation is called on the worker thread.
#pragma once

#include <cstdint>

class DownloadHost {
 public:
  virtual ~DownloadHost() = default;

  // The speed limit of the user's settings for `mode` (0 game downloads, 1 pre-downloads):
  // kilobytes per second while the limit is switched on, 0 while it is off.
  virtual int32_t SpeedLimitSetting(int32_t mode) = 0;
  // The directory service's option that makes every file URL unique (against stale caches).
  virtual bool UseWebExtraParam() = 0;
  // The bytes of the batch that were found already on disk ("downloadSize" of the install log).
  virtual void StoreDownloadSize(int64_t bytes) = 0;
  // The batch's progress, for the main window.
  virtual void NotifyProgress(int64_t totalBytes, int64_t downloadedBytes) = 0;
  // The user's pause has ended: the main window and the analytics are told.
  virtual void NotifyResumed() = 0;
};
