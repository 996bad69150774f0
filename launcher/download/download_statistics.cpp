// DownloadManager: the speed and time-left statistics, the speed limit a user changes while
// transfers run, and the reports built from the figures.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

#include "launcher/download/download_host.h"
#include "launcher/download/download_manager.h"
#include "launcher/download/download_tick.h"
#include "launcher/download/figure_text.h"

namespace {

constexpr uint32_t kSpeedIntervalMillis = 1000;

// A sample as a whole number of bytes per second, as the figures count it.
int64_t WholeSample(double bytesPerSecond) {
  constexpr double kHighest = std::numeric_limits<int32_t>::max();
  constexpr double kLowest = std::numeric_limits<int32_t>::min();
  if (!(bytesPerSecond > kLowest)) return 0;  // NaN too
  return static_cast<int32_t>(std::min(bytesPerSecond, kHighest));
}

}  // namespace

void DownloadManager::AddSpeedSample(double bytesPerSecond) {
  speedSamples_.push_back(bytesPerSecond);
  while (speedSamples_.size() > kMaxSpeedSamples) speedSamples_.pop_front();
  if (paused_) return;
  if (!TickElapsed(tick_, lastSpeedTick_, kSpeedIntervalMillis)) return;
  lastSpeedTick_ = tick_;

  const int64_t active = std::max<int64_t>(1, static_cast<int64_t>(activeTasks_.size()));
  const int64_t sum = std::accumulate(speedSamples_.begin(), speedSamples_.end(), int64_t{0},
                                      [](int64_t total, double sample) { return total + WholeSample(sample); });
  // Each sample is one transfer's speed: the batch moves at their average times the transfers.
  const int64_t newSpeed = sum / static_cast<int64_t>(speedSamples_.size()) * active;
  int64_t remainingSeconds = 0;
  if (totalBytes_ >= downloadedBytes_ && newSpeed > 0) remainingSeconds = (totalBytes_ - downloadedBytes_) / newSpeed;

  speed_ = newSpeed;
  if (lowestSpeed_ > newSpeed && speedSamples_.size() > kLowestSpeedMinSamples) {
    lowestSpeed_ = newSpeed;
    lowestSpeedUrl_ = lastSpeedUrl_;
  }
  highestSpeed_ = std::max(highestSpeed_, newSpeed);
  bytesAtLastSpeed_ = downloadedBytes_;
  if (host_) host_->NotifySpeed(remainingSeconds, newSpeed);
}

void DownloadManager::SetSpeedLimit(int32_t mode) {
  if (mode != mode_) return;
  // The transfers belong to the worker: it takes the new limit on its next step.
  speedLimitChanged_ = true;
}

void DownloadManager::ApplySpeedLimitChange() {
  const int64_t limit = TransferSpeedLimit();
  {
    zbase::AutoLock hold(lock_);
    for (const TaskPointer& task : activeTasks_) {
      // A transfer that the old limit holds goes on under the new one at once.
      task->meter.Start(limit);
      if (!paused_) curl_easy_pause(task->handle.get(), CURLPAUSE_CONT);
    }
  }
  speedSamples_.clear();
}

void DownloadManager::ResetStatistics() {
  speed_ = 0;
  lowestSpeed_ = kLowestSpeedStart;
  highestSpeed_ = 0;
  lowestSpeedUrl_.clear();
  lastSpeedUrl_.clear();
  bytesAtLastSpeed_ = 0;
  RestartStatisticsClock();
}

void DownloadManager::RestartStatisticsClock() {
  startTick_ = GetTickCount();
  fetchedAtStart_ = FetchedSoFar();
}

// The bytes found on disk are this batch's own count: the install statistics' "downloadSize"
// still holds an earlier batch's figure when this one found nothing on disk.
int64_t DownloadManager::FetchedSoFar() const { return std::max<int64_t>(0, downloadedBytes_ - bytesOnDisk_); }

// What came in during the figures' time, as far as the last speed figure saw it: after a pause,
// the bytes fetched before it belong to a time that no longer counts.
int64_t DownloadManager::FetchedBytes() const {
  return std::max<int64_t>(0, bytesAtLastSpeed_ - bytesOnDisk_ - fetchedAtStart_);
}

void DownloadManager::ReportProgress(const std::string& name) {
  if (speed_ <= 0 || !host_) return;
  const int64_t seconds = static_cast<uint32_t>(GetTickCount() - startTick_) / 1000;
  const int64_t fetched = FetchedBytes();
  const int64_t average = seconds != 0 ? fetched / seconds : speed_;
  host_->ReportDownloadStep(name, MebibyteText(average), GibibyteText(fetched));
}

void DownloadManager::ReportDownloadEnd(const std::string& detailId, const std::string& eventName,
                                        bool onlyIfActive) {
  if ((speed_ <= 0 && onlyIfActive) || !host_) return;
  const int64_t seconds = static_cast<uint32_t>(GetTickCount() - startTick_) / 1000;
  InstallFigures figures = host_->ReadInstallFigures();
  const int64_t fetched = FetchedBytes();
  const int64_t average = seconds > 0 ? fetched / seconds : speed_;
  figures.downloadSpeed = average;
  figures.downloadSize = bytesAtLastSpeed_;
  figures.downloadTime += seconds;
  host_->StoreInstallFigures(figures);
  host_->ReportDownloadEnd(detailId, eventName, MebibyteText(average), GibibyteText(fetched),
                           std::to_string(seconds));
}
