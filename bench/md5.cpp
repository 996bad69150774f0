// MD5 throughput of Md5OfStream over a large file, measured in the same run as coreutils'
// md5sum on the same file (already in the page cache for both), so the two figures compare
// like with like. The file is made in /tmp and removed afterwards.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/md5.h"

namespace {

// The size has to stay a whole number of the 1 MiB chunks MakeLargeFile writes: 512 chunks give
// exactly 536,870,912 bytes, and BM_Md5OfStream rejects a run whose size differs.
constexpr int64_t kFileSize = int64_t{512} << 20;
constexpr double kTargetRatio = 0.9;

std::string g_path;
std::string g_expectedDigest;

// Total bytes and seconds of each contender, over all its iterations.
struct Throughput {
  double bytes = 0;
  double seconds = 0;
  // Zero for a contender that never ran, which main takes as the sign that there is nothing to
  // compare.
  double BytesPerSecond() const { return seconds > 0 ? bytes / seconds : 0; }
};
Throughput g_md5OfStream;
Throughput g_md5sum;

bool MakeLargeFile() {
  // mkstemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/corvanth-md5-bench-XXXXXX";
  int fd = mkstemp(pattern);
  if (fd < 0) return false;
  close(fd);
  g_path = pattern;

  std::ofstream file(g_path, std::ios::binary);
  std::vector<char> chunk(1 << 20);
  // A fixed seed gives the same bytes on every run. It must not be zero, because the shifts and
  // xors below would then yield zero for ever.
  uint64_t state = 0x9e3779b97f4a7c15ull;
  for (int64_t written = 0; written < kFileSize; written += static_cast<int64_t>(chunk.size())) {
    for (char& c : chunk) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      c = static_cast<char>(state);
    }
    file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
  // A failed write leaves the stream in a failed state, so this one check covers every chunk as
  // well as the bytes still buffered.
  return static_cast<bool>(file.flush());
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Md5OfStream(benchmark::State& state) {
  for (auto _ : state) {
    // The clock covers opening the file too, as the md5sum figure covers starting its process.
    auto start = std::chrono::steady_clock::now();
    std::ifstream file(g_path, std::ios::binary);
    std::string digest;
    int64_t size = 0;
    bool ok = Md5OfStream(file, digest, size);
    g_md5OfStream.seconds += SecondsSince(start);
    g_md5OfStream.bytes += static_cast<double>(size);
    if (!ok || size != kFileSize || digest != g_expectedDigest) state.SkipWithError("wrong digest");
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

std::string RunMd5sum() {
  FILE* pipe = popen(("md5sum '" + g_path + "'").c_str(), "r");
  if (!pipe) return "";
  char text[33] = {};
  // md5sum prints the 32 hex digits first and the file name after them, so reading 32 characters
  // takes the digest alone.
  size_t read = fread(text, 1, 32, pipe);
  pclose(pipe);
  return std::string(text, read);
}

void BM_Md5sum(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::string digest = RunMd5sum();
    g_md5sum.seconds += SecondsSince(start);
    g_md5sum.bytes += static_cast<double>(kFileSize);
    if (digest != g_expectedDigest) state.SkipWithError("md5sum disagrees");
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

// Real time is needed because md5sum works in a child process, whose CPU time is not counted as
// this thread's.
BENCHMARK(BM_Md5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Md5OfStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!MakeLargeFile()) {
    std::fprintf(stderr, "cannot write the test file in /tmp\n");
    return 1;
  }
  // Must come after the file is complete and before the benchmarks, which both compare their
  // digests with this one.
  g_expectedDigest = RunMd5sum();  // also brings the file into the page cache
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(g_path.c_str());

  if (g_md5sum.BytesPerSecond() <= 0 || g_md5OfStream.BytesPerSecond() <= 0) return 0;
  const double ratio = g_md5OfStream.BytesPerSecond() / g_md5sum.BytesPerSecond();
  std::printf("Md5OfStream %.0f MB/s, md5sum %.0f MB/s: ratio %.2f (target at least %.2f)\n",
              g_md5OfStream.BytesPerSecond() / 1e6, g_md5sum.BytesPerSecond() / 1e6, ratio, kTargetRatio);
  // Exit code 2 marks a missed target, apart from 1 for a failed set-up: 400 MB/s against 500 MB/s
  // is 0.80 and gives 2.
  return ratio >= kTargetRatio ? 0 : 2;
}
