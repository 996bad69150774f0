// Shared pieces of the download tests: a fixture with a loopback server and a fresh download
// manager, a host that records what the manager tells the launcher, the outcomes the file
// callbacks received, and content whose every block differs.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/download/download_host.h"
#include "launcher/download/download_manager.h"
#include "tests/launcher_engine/patch_test_files.h"
#include "tests/support/http_server.h"

namespace downloadtest {

// Small segments keep files of many segments small.
inline constexpr int64_t kTestSegmentSize = 64 * 1024;

struct FileOutcome {
  int32_t user = 0;
  int32_t code = 0;
  std::string urlPath;
  std::string message;
};

// What the file callbacks received, in order; cleared by the fixture.
std::vector<FileOutcome>& Outcomes();
void RecordOutcome(int32_t user, int32_t code, const std::string& urlPath, const std::string& message);

class RecordingHost : public DownloadHost {
 public:
  int32_t SpeedLimitSetting(int32_t mode) override { return mode == 0 ? speedLimit.load() : 0; }
  EndpointOverrides Endpoints() override { return endpoints; }
  bool UseWebExtraParam() override { return false; }
  InstallFigures ReadInstallFigures() override { return figures; }
  void StoreInstallFigures(const InstallFigures& stored) override { figures = stored; }
  void StoreDownloadSize(int64_t bytes) override { storedSizes.push_back(bytes); }
  void NotifyProgress(int64_t total, int64_t downloaded) override { progress.emplace_back(total, downloaded); }
  void NotifySpeed(int64_t remainingSeconds, int64_t bytesPerSecond) override {
    speeds.emplace_back(remainingSeconds, bytesPerSecond);
    speedTimes.push_back(std::chrono::steady_clock::now());
  }
  void NotifyResumed() override { ++resumed; }
  void ReportDownloadStep(const std::string& actionType, const std::string& speed, const std::string& size) override {
    reports.push_back(actionType + " " + speed + " " + size);
  }
  void ReportDownloadEnd(const std::string& detailId, const std::string& eventName, const std::string& speed,
                         const std::string& size, const std::string& seconds) override {
    reports.push_back(detailId + " " + eventName + " " + speed + " " + size + " " + seconds);
  }

  // Read on the worker; a test may change it from another thread.
  std::atomic<int32_t> speedLimit{0};
  EndpointOverrides endpoints;
  InstallFigures figures;
  std::vector<int64_t> storedSizes;
  std::vector<std::pair<int64_t, int64_t>> progress;
  // (remaining seconds, bytes per second)
  std::vector<std::pair<int64_t, int64_t>> speeds;
  std::vector<std::chrono::steady_clock::time_point> speedTimes;
  std::vector<std::string> reports;
  int resumed = 0;
};

// Bytes that differ from block to block, so a block written at the wrong offset shows.
std::string PatternBytes(size_t size, uint32_t seed);
using patchtest::Md5Text;
// The whole file at a local (Windows) path, or "<missing>".
std::string LocalFileText(const std::string& path);
// The Range headers of the requests of `path`, in order.
std::vector<std::string> RangesAsked(const testsupport::HttpServer& server, const std::string& path);
// "bytes=first-last"
std::string RangeHeader(int64_t first, int64_t last);

class DownloadTest : public testing::Test {
 protected:
  // Files are served below this path; the mirror's base URL ends there.
  static constexpr const char* kFolder = "/files/";

  void SetUp() override;
  void TearDown() override;

  DownloadManager& manager() { return DownloadManager::Instance(); }
  std::string MirrorOf(const testsupport::HttpServer& server) const;
  // Serves `bytes` as `name` below kFolder; the server path.
  std::string Serve(const std::string& name, const std::string& bytes);
  void Download(const std::string& name, const std::string& localPath, const std::string& md5, int64_t size,
                int32_t user = 0);
  // Pumps until `done` holds (true) or a generous limit has passed (false).
  bool PumpUntil(const std::function<bool()>& done);
  bool PumpUntilOutcomes(size_t count);

  testsupport::HttpServer server_;
  RecordingHost host_;
};

}  // namespace downloadtest
