// Applying one patch of a large file: the launcher's streaming applier against Debian's bspatch,
// in the same run and on the same files (in the page cache for both). The patch comes from
// Debian's bsdiff: its own output feeds bspatch, and make-patch wraps the same blocks in the
// launcher's container. Each application runs in a child process, so its peak resident memory
// is measured alone.
//
// Target: the streaming applier (checking the new file's digest, as updates do) at least as
// fast as bspatch, with peak memory within the inflated patch plus two 50 MiB buffers
// above what the process holds before it starts, whatever the file size. The in-memory applier
// is measured for comparison only.
//
// The old file is CORVANTH_BENCH_PATCH_MIB MiB (256 by default); bsdiff needs about nine times
// that in memory and a few minutes. Every file is made in /tmp and removed afterwards.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/md5.h"
#include "launcher/patch/patch_in_memory.h"
#include "launcher/patch/patch_streaming.h"

extern char** environ;

namespace {

constexpr int64_t kMiB = int64_t{1} << 20;
constexpr int64_t kDefaultOldMiB = 256;
constexpr char kSizeVariable[] = "CORVANTH_BENCH_PATCH_MIB";
// The child modes of this program.
constexpr char kStreamingMode[] = "--apply-streaming";
constexpr char kInMemoryMode[] = "--apply-in-memory";
constexpr char kIdleMode[] = "--idle";

struct Files {
  std::string folder, old, wanted, bsdiffOutput, container, made;
  std::string wantedMd5;
  int64_t inflatedPatchBytes = 0;
};
Files g_files;

// Wall time and peak resident memory of one contender, over all its runs.
struct Measure {
  double seconds = 0;
  int runs = 0;
  int64_t peakBytes = 0;
  bool madeTheFile = true;
  double SecondsPerRun() const { return runs ? seconds / runs : 0; }
};
Measure g_bspatch, g_streaming, g_inMemory, g_idle;

std::string SelfPath() { return std::filesystem::canonical("/proc/self/exe").string(); }

// Runs the program to its end; false when it could not be run or did not exit with 0.
bool RunChild(std::vector<std::string> args, Measure& measure) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  measure.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measure.runs += 1;
  measure.peakBytes = std::max<int64_t>(measure.peakBytes, int64_t{usage.ru_maxrss} * 1024);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string FileMd5(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string digest;
  int64_t size = 0;
  Md5OfStream(in, digest, size);
  return digest;
}

// An old file of random bytes, and a new file that changes one byte in every 64 KiB, inserts
// 1 MiB and drops 512 KiB, as a game update of a large archive would.
bool MakeFilePair(int64_t oldBytes) {
  std::ofstream old(g_files.old, std::ios::binary);
  std::ofstream wanted(g_files.wanted, std::ios::binary);
  std::vector<char> chunk(kMiB);
  uint64_t state = 0x9e3779b97f4a7c15ull;
  auto fill = [&](std::vector<char>& bytes) {
    for (char& c : bytes) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      c = static_cast<char>(state);
    }
  };
  for (int64_t at = 0; at < oldBytes; at += kMiB) {
    fill(chunk);
    old.write(chunk.data(), kMiB);
    if (at == oldBytes / 3) continue;  // dropped half a MiB below
    for (int64_t i = 0; i < kMiB; i += 64 << 10) chunk[i] = static_cast<char>(~chunk[i]);
    if (at == oldBytes / 3 + kMiB) {
      wanted.write(chunk.data(), kMiB / 2);
      continue;
    }
    wanted.write(chunk.data(), kMiB);
    if (at == oldBytes / 2) {
      fill(chunk);
      wanted.write(chunk.data(), kMiB);
    }
  }
  return static_cast<bool>(old.flush()) && static_cast<bool>(wanted.flush());
}

int64_t InflatedLength(const std::string& container) {
  std::ifstream in(container, std::ios::binary);
  unsigned char field[4] = {};
  in.read(reinterpret_cast<char*>(field), 4);
  return int64_t{field[0]} | int64_t{field[1]} << 8 | int64_t{field[2]} << 16 |
         int64_t{field[3]} << 24;
}

bool Prepare() {
  char pattern[] = "/tmp/corvanth-patch-bench-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  g_files.folder = pattern;
  for (auto [member, name] :
       {std::pair{&g_files.old, "old"}, std::pair{&g_files.wanted, "new"},
        std::pair{&g_files.bsdiffOutput, "bsdiff-output"},
        std::pair{&g_files.container, "patch"}, std::pair{&g_files.made, "made"}}) {
    *member = g_files.folder + "/" + name;
  }
  const char* sizeText = std::getenv(kSizeVariable);
  const int64_t oldMiB = sizeText ? std::max<int64_t>(std::atoll(sizeText), 4) : kDefaultOldMiB;
  std::fprintf(stderr, "making a %lld MiB file pair and its patch with bsdiff...\n",
               static_cast<long long>(oldMiB));
  if (!MakeFilePair(oldMiB * kMiB)) return false;
  Measure ignored;
  if (!RunChild({"bsdiff", g_files.old, g_files.wanted, g_files.bsdiffOutput}, ignored)) {
    return false;
  }
  // make-patch wraps the same bsdiff output: a stand-in for bsdiff hands it over.
  const std::string handOver = g_files.folder + "/hand-over";
  std::ofstream(handOver) << "#!/bin/sh\ncp \"" << g_files.bsdiffOutput << "\" \"$3\"\n";
  std::filesystem::permissions(handOver, std::filesystem::perms::owner_all);
  setenv("MAKE_PATCH_BSDIFF", handOver.c_str(), 1);
  const std::string makePatch = std::filesystem::path(SelfPath()).parent_path() / "make-patch";
  const bool made = RunChild({makePatch, g_files.old, g_files.wanted, g_files.container}, ignored);
  unsetenv("MAKE_PATCH_BSDIFF");
  if (!made) return false;
  g_files.wantedMd5 = FileMd5(g_files.wanted);
  g_files.inflatedPatchBytes = InflatedLength(g_files.container);
  FileMd5(g_files.old);  // into the page cache
  return true;
}

void RunContender(benchmark::State& state, Measure& measure, std::vector<std::string> args) {
  for (auto _ : state) {
    std::filesystem::remove(g_files.made);
    if (!RunChild(args, measure)) state.SkipWithError("the application failed");
  }
  if (FileMd5(g_files.made) != g_files.wantedMd5) {
    measure.madeTheFile = false;
    state.SkipWithError("the new file is wrong");
  }
  state.counters["peak_MiB"] = static_cast<double>(measure.peakBytes) / kMiB;
}

void BM_Bspatch(benchmark::State& state) {
  RunContender(state, g_bspatch, {"bspatch", g_files.old, g_files.made, g_files.bsdiffOutput});
}

void BM_StreamingApplier(benchmark::State& state) {
  RunContender(state, g_streaming, {SelfPath(), kStreamingMode, g_files.old, g_files.made,
                                    g_files.container, g_files.wantedMd5});
}

void BM_InMemoryApplier(benchmark::State& state) {
  RunContender(state, g_inMemory, {SelfPath(), kInMemoryMode, g_files.old, g_files.made,
                                   g_files.container, g_files.wantedMd5});
}

BENCHMARK(BM_Bspatch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StreamingApplier)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InMemoryApplier)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A child run: applies the patch (host paths reach the appliers as "Z:" paths) and exits.
int RunChildMode(int argc, char** argv) {
  if (std::strcmp(argv[1], kIdleMode) == 0) return 0;
  if (argc != 6) return 3;
  auto windowsPath = [](std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
  };
  const std::string old = windowsPath(argv[2]), made = windowsPath(argv[3]),
                    patch = windowsPath(argv[4]);
  if (std::strcmp(argv[1], kStreamingMode) == 0) {
    int32_t detail = 0;
    return PatchFileStreaming(old, made, patch, argv[5], detail) == 0 ? 0 : 1;
  }
  return PatchFileInMemory(old, made, patch, argv[5]) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strncmp(argv[1], "--apply", 7) == 0) return RunChildMode(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], kIdleMode) == 0) return 0;
  benchmark::Initialize(&argc, argv);
  const bool prepared = Prepare();
  if (prepared) {
    RunChild({SelfPath(), kIdleMode}, g_idle);
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  std::filesystem::remove_all(g_files.folder);
  if (!prepared) {
    std::fprintf(stderr, "cannot make the files and the patch in /tmp\n");
    return 1;
  }
  if (!g_bspatch.runs || !g_streaming.runs) return 0;  // filtered out

  const double mib = static_cast<double>(kMiB);
  const int64_t bound = g_files.inflatedPatchBytes + 2 * kLargestPatchChunkBytes;
  const int64_t used = g_streaming.peakBytes - g_idle.peakBytes;
  const double ratio = g_bspatch.SecondsPerRun() / g_streaming.SecondsPerRun();
  std::printf("bspatch            %8.0f ms, peak %6.1f MiB\n", g_bspatch.SecondsPerRun() * 1e3,
              g_bspatch.peakBytes / mib);
  std::printf("streaming applier  %8.0f ms, peak %6.1f MiB (%.2fx bspatch's speed)\n",
              g_streaming.SecondsPerRun() * 1e3, g_streaming.peakBytes / mib, ratio);
  if (g_inMemory.runs) {
    std::printf("in-memory applier  %8.0f ms, peak %6.1f MiB\n", g_inMemory.SecondsPerRun() * 1e3,
                g_inMemory.peakBytes / mib);
  }
  std::printf("streaming memory: %.1f MiB above the idle process (%.1f MiB); bound: inflated "
              "patch %.1f MiB + 2 x 50 MiB = %.1f MiB\n",
              used / mib, g_idle.peakBytes / mib, g_files.inflatedPatchBytes / mib, bound / mib);
  const bool met = ratio >= 1.0 && used <= bound && g_streaming.madeTheFile;
  std::printf("target %s\n", met ? "met" : "missed");
  return met ? 0 : 2;
}
