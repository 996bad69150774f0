// A download whose process is killed in the middle: a later run takes over from the resume
// record and fetches only what is missing. The first run is a real process of its own
// (fetch-files, the launcher's DownloadManager in a small program), killed with SIGKILL once
// the server holds every segment at a known point.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "base/json_file.h"
#include "base/whole_file.h"
#include "tests/launcher_engine/download_test_support.h"
#include "tests/support/http_server.h"
#include "tests/support/test_dirs.h"

extern char** environ;

namespace downloadtest {
namespace {

using testsupport::HttpFaultRule;

constexpr std::chrono::seconds kWaitLimit{30};

// fetch-files running in the test's working directory; killed and reaped at the latest when
// the test ends.
class FetchFilesProcess {
 public:
  explicit FetchFilesProcess(const std::vector<std::string>& args) {
    const std::string program = testsupport::BinDir() + "/fetch-files";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~FetchFilesProcess() { Kill(); }

  bool started() const { return pid_ > 0; }
  // True when the process ended by the signal.
  bool Kill() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGKILL);
    int status = 0;
    const bool reaped = waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return reaped && WIFSIGNALED(status);
  }

 private:
  pid_t pid_ = -1;
};

// The segments the resume record lists as {begin, end} by index, empty when it cannot be read.
std::map<int64_t, std::pair<int64_t, int64_t>> RecordedSegments(const std::string& localPath) {
  std::map<int64_t, std::pair<int64_t, int64_t>> segments;
  std::string text;
  std::string error;
  Json::Value root;
  if (!ReadWholeFile(localPath + ".cfg", text) || !ParseJson(text, root, error)) return segments;
  for (const Json::Value& entry : root["infoList"]) {
    segments[entry["index"].asInt64()] = {entry["begin"].asInt64(), entry["end"].asInt64()};
  }
  return segments;
}

TEST_F(DownloadTest, DownloadKilledInTheMiddleResumesOnlyWhatIsMissing) {
  constexpr int64_t kServedBeforeStall = 10000;
  const int64_t size = 4 * kTestSegmentSize + 1000;
  const std::string bytes = PatternBytes(size, 31);
  const std::string path = Serve("game/big.pak", bytes);
  const std::string local = "game\\big.pak";
  // Every answer stops after its first bytes; the short last segment is whole by then.
  server_.AddFault(HttpFaultRule::Stall(path, kServedBeforeStall));
  ASSERT_TRUE(WriteWholeFile(std::string("list.txt"),
                             std::to_string(size) + " " + Md5Text(bytes) + " game/big.pak " + local + "\n"));

  FetchFilesProcess child(
      {"--segment-size", std::to_string(kTestSegmentSize), "--mirror", MirrorOf(server_), "list.txt"});
  ASSERT_TRUE(child.started());
  // Five transfers at once: the child reaches every stall.
  ASSERT_TRUE(server_.WaitForStalls(5));
  // The child records a stalled transfer's progress within a second of its last data.
  auto recordShowsTheStall = [&] {
    const auto segments = RecordedSegments(local);
    for (int64_t index = 0; index < 4; ++index) {
      auto segment = segments.find(index);
      if (segment == segments.end() || segment->second.first != index * kTestSegmentSize + kServedBeforeStall) {
        return false;
      }
    }
    // The last segment is finished: listed as such, or gone from the list.
    auto last = segments.find(4);
    return last == segments.end() || last->second.first > last->second.second;
  };
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!recordShowsTheStall() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(child.Kill());
  ASSERT_TRUE(recordShowsTheStall()) << LocalFileText(local + ".cfg");

  server_.ClearFaults();
  server_.ReleaseStalls();
  const size_t askedBefore = server_.RequestCount(path);
  Download("game/big.pak", local, Md5Text(bytes), size);
  ASSERT_TRUE(PumpUntilOutcomes(1));

  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText(local), bytes);
  const std::vector<std::string> ranges = RangesAsked(server_, path);
  std::vector<std::string> resumed(ranges.begin() + askedBefore, ranges.end());
  std::sort(resumed.begin(), resumed.end());
  std::vector<std::string> missing;
  for (int64_t index = 0; index < 4; ++index) {
    missing.push_back(RangeHeader(index * kTestSegmentSize + kServedBeforeStall, (index + 1) * kTestSegmentSize - 1));
  }
  std::sort(missing.begin(), missing.end());
  EXPECT_EQ(resumed, missing);
  EXPECT_EQ(LocalFileText(local + ".cfg"), "<missing>");
}

}  // namespace
}  // namespace downloadtest
