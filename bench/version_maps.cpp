// Loading two version maps of 200,000 entries each (the installed one and the one from the
// content servers, in the launcher's file layout) and comparing them, as a game check does.
// Target: the two loads and the comparison together take at most 1.3 times what jsoncpp, the
// JSON reader the launcher uses, needs to read and parse the same two files into its own tree
// (BM_JsoncppParseTwoMaps, measured in the same run); the ratio is printed at the end. The
// files are made in /tmp and removed afterwards.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/json_file.h"
#include "base/md5.h"
#include "base/text_encoding.h"
#include "base/whole_file.h"
#include "launcher/core/version_map.h"
#include "platform/kernel/paths.h"

namespace {

constexpr int kEntries = 200000;
constexpr double kTargetRatio = 1.3;

std::string g_folder;
std::wstring g_localPath;
std::wstring g_remotePath;

std::string DigestOf(const std::string& text) {
  Md5Context context;
  context.Update(text.data(), text.size());
  context.Final();
  return Md5DigestText(context.digest);
}

// A game of many files in nested folders; the remote version changes every 10th file, adds
// every 50th and drops every 40th.
VersionMap MakeMap(bool remote) {
  VersionMap map;
  for (int i = 0; i < kEntries; ++i) {
    if (remote && i % 40 == 0) continue;
    const std::string path = "ZEPH_Data/StreamingAssets/bundles/" + std::to_string(i % 97) + "/asset_" +
                             std::to_string(i) + ".bundle";
    const bool changed = remote && i % 10 == 0;
    map[path] = FileInfo{DigestOf(path + (changed ? "new" : "old")), int64_t{1000} + i};
  }
  if (remote) {
    for (int i = 0; i < kEntries / 50; ++i) {
      map["ZEPH_Data/StreamingAssets/added/asset_" + std::to_string(i) + ".bundle"] = FileInfo{DigestOf("a"), 5};
    }
  }
  return map;
}

bool MakeFiles() {
  char pattern[] = "/tmp/corvanth-version-maps-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  g_folder = pattern;
  const std::string local = g_folder + "/version_map.txt";
  const std::string remote = g_folder + "/tmp_version_map.txt";
  g_localPath = platform::WindowsPathFromHost(local);
  g_remotePath = platform::WindowsPathFromHost(remote);
  return WriteVersionMapFile(MultiByteFromWide(g_localPath, kUtf8CodePage), MakeMap(false), "10077_5_13") &&
         WriteVersionMapFile(MultiByteFromWide(g_remotePath, kUtf8CodePage), MakeMap(true), "10077_5_14");
}

void RemoveFiles() {
  std::remove((g_folder + "/version_map.txt").c_str());
  std::remove((g_folder + "/tmp_version_map.txt").c_str());
  rmdir(g_folder.c_str());
}

void BM_LoadAndCompareTwoMaps(benchmark::State& state) {
  for (auto _ : state) {
    VersionMap local;
    VersionMap remote;
    VersionMap download;
    std::vector<std::string> deleteList;
    std::string errors;
    if (!LoadVersionMapFile(g_localPath, local, errors) || !LoadVersionMapFile(g_remotePath, remote, errors)) {
      state.SkipWithError("a map did not load");
      break;
    }
    DiffVersionMaps(local, remote, download, deleteList);
    const size_t changed = kEntries / 10 - kEntries / 40;
    const size_t added = kEntries / 50;
    if (download.size() != changed + added || deleteList.size() != static_cast<size_t>(kEntries / 40)) {
      state.SkipWithError("unexpected comparison");
    }
    benchmark::DoNotOptimize(download);
  }
}
BENCHMARK(BM_LoadAndCompareTwoMaps)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the comparison is measured against: jsoncpp alone reading and parsing the two files into
// its tree (and letting it go), with the reader the launcher uses.
void BM_JsoncppParseTwoMaps(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::wstring* path : {&g_localPath, &g_remotePath}) {
      std::string text;
      Json::Value root;
      std::string errors;
      if (!ReadWholeFile(*path, text) || !ParseJson(text, root, errors)) {
        state.SkipWithError("a map did not parse");
        break;
      }
      benchmark::DoNotOptimize(root);
    }
  }
}
BENCHMARK(BM_JsoncppParseTwoMaps)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadOneMap(benchmark::State& state) {
  for (auto _ : state) {
    VersionMap map;
    std::string errors;
    if (!LoadVersionMapFile(g_remotePath, map, errors)) state.SkipWithError("the map did not load");
    benchmark::DoNotOptimize(map);
  }
}
BENCHMARK(BM_LoadOneMap)->Unit(benchmark::kMillisecond);

void BM_CompareTwoMaps(benchmark::State& state) {
  const VersionMap local = MakeMap(false);
  const VersionMap remote = MakeMap(true);
  for (auto _ : state) {
    VersionMap download;
    std::vector<std::string> deleteList;
    DiffVersionMaps(local, remote, download, deleteList);
    benchmark::DoNotOptimize(download);
  }
}
BENCHMARK(BM_CompareTwoMaps)->Unit(benchmark::kMillisecond);

// Reports as usual and keeps the time per iteration of the two runs the target compares (their
// median when the runs are repeated, --benchmark_repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && (run.run_type != Run::RT_Iteration || run.iterations == 0 || sawMedian_)) continue;
      sawMedian_ = sawMedian_ || median;
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const std::string name = run.benchmark_name();
      if (name.rfind("BM_LoadAndCompareTwoMaps", 0) == 0) loadAndCompare_ = seconds;
      if (name.rfind("BM_JsoncppParseTwoMaps", 0) == 0) parse_ = seconds;
    }
  }
  // 0 when one of the two did not run.
  double Ratio() const { return parse_ > 0 && loadAndCompare_ > 0 ? loadAndCompare_ / parse_ : 0; }
  double LoadAndCompareSeconds() const { return loadAndCompare_; }
  double ParseSeconds() const { return parse_; }

 private:
  double loadAndCompare_ = 0;
  double parse_ = 0;
  bool sawMedian_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!MakeFiles()) {
    std::fprintf(stderr, "cannot write the version maps in /tmp\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  RemoveFiles();
  if (reporter.Ratio() > 0) {
    std::printf("load and compare %.3f s, jsoncpp's parse %.3f s: %.2f times (target: at most %.1f)\n",
                reporter.LoadAndCompareSeconds(), reporter.ParseSeconds(), reporter.Ratio(), kTargetRatio);
  }
  return 0;
}
