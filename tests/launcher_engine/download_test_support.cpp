/*
 * Connects the tests to the one download manager of the process, which outlives each fixture. A
 * test serves content, queues downloads and then pumps the manager on its own thread; finished
 * files reach RecordOutcome, which appends to a shared list that the pump conditions and
 * assertions read. Since manager and list carry over between tests, SetUp and TearDown must reset
 * them.
 */
#include "tests/launcher_engine/download_test_support.h"

#include <chrono>

#include "base/whole_file.h"

namespace downloadtest {
namespace {

constexpr std::chrono::seconds kPumpLimit{60};

}  // namespace

std::vector<FileOutcome>& Outcomes() {
  static std::vector<FileOutcome> outcomes;
  return outcomes;
}

void RecordOutcome(int32_t user, int32_t code, const std::string& urlPath, const std::string& message) {
  Outcomes().push_back({user, code, urlPath, message});
}

// A xorshift generator that keeps the low byte of each state, so equal size and seed give equal
// bytes. The state must not start at zero, where it would stay: a seed equal to the constant would
// give only zero bytes.
std::string PatternBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = 0x9e3779b9u ^ seed;
  for (char& c : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(state);
  }
  return bytes;
}

std::string LocalFileText(const std::string& path) {
  std::string bytes;
  return ReadWholeFile(path, bytes) ? bytes : "<missing>";
}

std::vector<std::string> RangesAsked(const testsupport::HttpServer& server, const std::string& path) {
  std::vector<std::string> ranges;
  for (const testsupport::HttpRequest& request : server.RequestsFor(path)) ranges.push_back(request.range);
  return ranges;
}

// Both ends are inclusive: the first 64 KiB are "bytes=0-65535".
std::string RangeHeader(int64_t first, int64_t last) {
  return "bytes=" + std::to_string(first) + "-" + std::to_string(last);
}

void DownloadTest::SetUp() {
  Outcomes().clear();
  manager().SetHost(&host_);
  manager().SetSegmentSizeForTesting(kTestSegmentSize);
  manager().Init();
  manager().SetMirrors({MirrorOf(server_)});
}

void DownloadTest::TearDown() {
  manager().Shutdown();
  // The host is a member of the fixture and dies with it, so the manager must not keep its
  // address.
  manager().SetHost(nullptr);
  manager().SetSegmentSizeForTesting(kSegmentSize);
  manager().SetMirrors({});
}

std::string DownloadTest::MirrorOf(const testsupport::HttpServer& server) const { return server.Url(kFolder); }

std::string DownloadTest::Serve(const std::string& name, const std::string& bytes) {
  const std::string path = kFolder + name;
  server_.AddFile(path, bytes);
  return path;
}

void DownloadTest::Download(const std::string& name, const std::string& localPath, const std::string& md5,
                            int64_t size, int32_t user) {
  manager().DownloadFile(name, localPath, md5, size, &RecordOutcome, nullptr, user);
}

bool DownloadTest::PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPumpLimit;
  // The condition is tested before the clock, so one that already holds succeeds without pumping.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    manager().Pump();
  }
  return true;
}

bool DownloadTest::PumpUntilOutcomes(size_t count) {
  // Counts outcomes since SetUp, not since this call: a second batch in the same test must include
  // the first in its count.
  return PumpUntil([&] { return Outcomes().size() >= count; });
}

}  // namespace downloadtest
