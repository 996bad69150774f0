// fetch-files [--segment-size BYTES] [--speed-limit KB] [--figures] --mirror URL [--mirror URL ...] LIST
//
// Downloads every file of LIST with the launcher's DownloadManager, calling its Pump the way
// the launcher's worker does (a step every 2 ms), and prints one line per finished file:
// "<code> <url path> <message>". LIST has one file per line: "<size> <md5> <url path>
// <local path>", with "-" as the MD5 of a file that is not checked; local paths are relative
// to the working directory, where the resume records and "save\dltrace.log" go too.
// --speed-limit is the user's limit setting in kilobytes per second; --segment-size cuts
// files into smaller segments than the launcher's 32 MiB. --figures samples the speed as the
// launcher's worker does and prints each speed notice to stderr: "figure <bytes per second>
// <seconds left>".
//
// Exit status: 0 every file arrived, 1 some failed, 2 wrong usage.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher/download/curl_global.h"
#include "launcher/download/download_host.h"
#include "launcher/download/download_manager.h"

namespace {

// Before anything else of the program, and gone after everything else.
const CurlGlobal curlGlobal;

constexpr std::chrono::milliseconds kWorkerTick{2};

struct Options {
  int64_t segmentSize = kSegmentSize;
  int32_t speedLimit = 0;
  bool figures = false;
  std::vector<std::string> mirrors;
  std::string list;
};

struct Entry {
  int64_t size = 0;
  std::string md5;
  std::string urlPath;
  std::string localPath;
};

class ToolHost : public DownloadHost {
 public:
  explicit ToolHost(int32_t speedLimit) : speedLimit_(speedLimit) {}
  int32_t SpeedLimitSetting(int32_t) override { return speedLimit_; }
  void NotifySpeed(int64_t remainingSeconds, int64_t bytesPerSecond) override {
    std::fprintf(stderr, "figure %lld %lld\n", static_cast<long long>(bytesPerSecond),
                 static_cast<long long>(remainingSeconds));
  }

 private:
  int32_t speedLimit_;
};

// The worker's speed callback: each transfer's sample goes to the manager's figures.
void SampleSpeed(int32_t, double bytesPerSecond) { DownloadManager::Instance().AddSpeedSample(bytesPerSecond); }

// Per entry (the cookie is its index): whether it has reported. A file of several segments
// can report a failure more than once; it counts once.
std::vector<bool> g_reported;
size_t g_finished = 0;
int g_failed = 0;

void OnFileDone(int32_t user, int32_t code, const std::string& urlPath, const std::string& message) {
  if (!g_reported[user]) ++g_finished;
  g_reported[user] = true;
  if (code != kDownloadSucceeded) ++g_failed;
  std::printf("%d %s %s\n", code, urlPath.c_str(), message.c_str());
  std::fflush(stdout);
}

int Usage() {
  std::fprintf(stderr,
               "usage: fetch-files [--segment-size BYTES] [--speed-limit KB] [--figures] --mirror URL "
               "[--mirror URL ...] LIST\n");
  return 2;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--segment-size" && hasValue) {
      options.segmentSize = std::strtoll(argv[++i], nullptr, 10);
    } else if (arg == "--speed-limit" && hasValue) {
      options.speedLimit = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10));
    } else if (arg == "--figures") {
      options.figures = true;
    } else if (arg == "--mirror" && hasValue) {
      options.mirrors.push_back(argv[++i]);
    } else if (options.list.empty() && arg.substr(0, 2) != "--") {
      options.list = arg;
    } else {
      return false;
    }
  }
  return options.segmentSize > 0 && !options.mirrors.empty() && !options.list.empty();
}

bool ReadList(const std::string& path, std::vector<Entry>& entries) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    Entry entry;
    if (!(fields >> entry.size >> entry.md5 >> entry.urlPath >> entry.localPath)) return false;
    if (entry.md5 == "-") entry.md5.clear();
    entries.push_back(entry);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<Entry> entries;
  if (!ParseOptions(argc, argv, options)) return Usage();
  if (!ReadList(options.list, entries)) {
    std::fprintf(stderr, "fetch-files: cannot read the list %s\n", options.list.c_str());
    return 2;
  }
  ToolHost host(options.speedLimit);
  DownloadManager& manager = DownloadManager::Instance();
  manager.SetHost(&host);
  manager.SetSegmentSizeForTesting(options.segmentSize);
  manager.Init();
  manager.SetMirrors(options.mirrors);

  const auto start = std::chrono::steady_clock::now();
  int64_t total = 0;
  g_reported.assign(entries.size(), false);
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    total += entry.size;
    manager.DownloadFile(entry.urlPath, entry.localPath, entry.md5, entry.size, &OnFileDone,
                         options.figures ? &SampleSpeed : nullptr, static_cast<int32_t>(i));
  }
  manager.SetTotalBytes(total);
  while (g_finished < entries.size()) {
    manager.Pump();
    std::this_thread::sleep_for(kWorkerTick);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "fetch-files: %zu files, %lld bytes in %.3f s\n", entries.size(),
               static_cast<long long>(total), seconds);

  manager.Shutdown();
  manager.SetHost(nullptr);
  return g_failed ? 1 : 0;
}
