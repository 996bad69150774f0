// A game update killed (SIGKILL) at many points while it downloads and while it applies, then
// run again: whatever the point, the second run ends with the game folder of the new version.
// Each run is a real process of its own (update-peer), against the loopback server here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/launcher_engine/update_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/launcher_engine/patch_test_files.h"
#include "tests/support/http_server.h"
#include "tests/support/test_dirs.h"

extern char** environ;

namespace {

using testsupport::HttpFaultRule;
using updatetest::Files;

constexpr auto kWaitLimit = std::chrono::seconds(60);
constexpr const char* kGateFolder = "/gate/";
constexpr const char* kContentFolder = "/dlc/";

// update-peer in the test's working directory, its standard output read here; killed and
// reaped at the latest when it goes out of scope.
class Peer {
 public:
  explicit Peer(std::vector<std::string> args) {
    const std::string program = testsupport::BinDir() + "/update-peer";
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output_ = out[0];
  }
  ~Peer() {
    Kill();
    if (output_ >= 0) close(output_);
  }

  // Waits (bounded) until `holds` or the process has printed "held" or ended.
  void WaitFor(const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (std::chrono::steady_clock::now() < deadline && !holds() && !Ended()) {
      pollfd ready{output_, POLLIN, 0};
      if (poll(&ready, 1, 5) > 0) ReadOutput();
      if (printed_.find("held\n") != std::string::npos) return;
    }
  }
  // Waits (bounded) for the end; the exit status, -1 when it did not exit by itself.
  int Finish() {
    WaitFor([] { return false; });
    ReadOutput();
    if (!Ended()) Kill();
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    pid_ = -1;
  }
  const std::string& printed() const { return printed_; }

 private:
  bool Ended() {
    if (pid_ <= 0) return true;
    if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }
  void ReadOutput() {
    char buffer[512];
    const int flags = fcntl(output_, F_GETFL);
    fcntl(output_, F_SETFL, flags | O_NONBLOCK);
    for (ssize_t got; (got = read(output_, buffer, sizeof buffer)) > 0;) printed_.append(buffer, got);
  }

  pid_t pid_ = -1;
  int output_ = -1;
  int status_ = 0;
  std::string printed_;
};

class UpdateCrashTest : public testing::Test {
 protected:
  void SetUp() override {
    server_.SetHandler(std::string(kGateFolder) + "get/urls", [this](const testsupport::HttpRequest&) {
      testsupport::HttpResponse response;
      response.body = "{\"DlcAddr\": \"" + server_.Url(kContentFolder) + "\"}";
      return response;
    });
    updatetest::ServeUpdate(server_, kContentFolder, old_, new_, true);
  }

  void InstallOldGame() {
    for (const char* folder : {"game", "update", "save"}) std::filesystem::remove_all(folder);
    updatetest::WriteTree("game", old_.files);
    testsupport::WriteFileBytes("game/version_map.txt", updatetest::MapOf(old_));
  }

  std::vector<std::string> PeerArgs(int holdAtChunk) const {
    std::vector<std::string> args{server_.Url(kGateFolder), "--segment-size", "8192", "--chunk-bytes", "1024"};
    if (holdAtChunk > 0) {
      args.push_back("--hold-at-chunk");
      args.push_back(std::to_string(holdAtChunk));
    }
    return args;
  }

  testsupport::HttpServer server_;
  updatetest::GameVersion old_ = updatetest::OldGame();
  updatetest::GameVersion new_ = updatetest::NewGame();
};

TEST_F(UpdateCrashTest, AnUpdateKilledWhileDownloadingAndWhileApplyingEndsWithTheNewGame) {
  // Where the first run is killed: while the server holds this answer (the n-th request of the
  // path) after that many bytes of its body.
  struct DownloadPoint {
    const char* path;
    int nth;
    int64_t bytes;
  } points[] = {
      {"version_map.txt", 1, 0},           {"version_map.txt", 1, 100},         {"patchs/1_0_1/patch_list.txt", 1, 0},
      {"patchs/1_0_1/patch_list.txt", 1, 50}, {"patchs/1_0_1/ZEPH.exe.patch", 1, 0}, {"patchs/1_0_1/ZEPH.exe.patch", 2, 0},
      {"patchs/1_0_1/ZEPH.exe.patch", 2, 200}, {"patchs/1_0_1/data/a.pak.patch", 1, 0},
      {"patchs/1_0_1/data/a.pak.patch", 1, 700}, {"patchs/1_0_1/data/a.pak.patch", 1, 1400},
      {"new/c.bin", 1, 0},                 {"new/c.bin", 2, 0},                 {"new/c.bin", 3, 0},
      {"new/c.bin", 4, 0},                 {"new/c.bin", 1, 300},               {"new/c.bin", 2, 300},
      {"new/c.bin", 3, 300},               {"new/c.bin", 4, 300},               {"new/c.bin", 1, 400},
      {"new/c.bin", 2, 400},
  };
  Files expected = new_.files;
  for (const auto& [path, bytes] : old_.files) expected.emplace(path, bytes);
  int point = 0;
  for (const DownloadPoint& at : points) {
    SCOPED_TRACE(testing::Message() << at.path << " " << at.nth << " " << at.bytes);
    InstallOldGame();

    server_.AddFault(HttpFaultRule::Stall(kContentFolder + std::string(at.path), at.bytes, at.nth));
    const int stallsBefore = server_.StallCount();
    {
      Peer downloading(PeerArgs(0));
      downloading.WaitFor([&] { return server_.StallCount() > stallsBefore; });
      EXPECT_GT(server_.StallCount(), stallsBefore) << downloading.printed();
    }
    server_.ClearFaults();
    server_.ReleaseStalls();

    // The second run is killed while it patches: the two patches pass some seventy chunk
    // boundaries, and each point holds at another one.
    {
      Peer applying(PeerArgs(1 + 3 * point++));
      applying.WaitFor([] { return false; });
      EXPECT_EQ(applying.printed(), "held\n");
    }

    Peer last(PeerArgs(0));
    ASSERT_EQ(last.Finish(), 0) << last.printed();
    EXPECT_EQ(updatetest::ReadTree("game"), expected);
    EXPECT_EQ(testsupport::FileBytes("game/version_map.txt"), updatetest::MapOf(new_));
    EXPECT_EQ(updatetest::ReadTree("update"), Files{});
  }
}

// A pre-download killed while one file hangs half-way, then started again in a new process:
// the files it had stored are not fetched again, and the version ends complete.
TEST_F(UpdateCrashTest, APreDownloadKilledMidTransferFetchesOnlyWhatIsMissingInTheNextProcess) {
  constexpr const char* kPreFolder = "/pre/";
  InstallOldGame();
  // The directory service names the pre-download's hosts in a JSON text inside its answer.
  Json::Value hosts;
  hosts["VN_pc_addr"].append(server_.Url(kPreFolder));
  Json::Value answer;
  answer["info"].append(Json::FastWriter().write(hosts));
  server_.SetHandler(std::string(kGateFolder) + "pre_download",
                     [body = Json::FastWriter().write(answer)](const testsupport::HttpRequest&) {
                       testsupport::HttpResponse response;
                       response.body = body;
                       return response;
                     });
  updatetest::ServeUpdate(server_, kPreFolder, old_, new_, false);
  const std::string folder = "update/predownload/" + new_.version + "/";
  const auto stored = [&folder](const std::string& bytes) {
    const std::string path = folder + patchtest::Md5Text(bytes);
    return std::filesystem::exists(path) && std::filesystem::file_size(path) == bytes.size() &&
           !std::filesystem::exists(path + ".cfg");
  };
  const std::string hanging = std::string(kPreFolder) + "new/c.bin";
  server_.AddFault(HttpFaultRule::Stall(hanging, 100, 1));
  {
    Peer first({server_.Url(kGateFolder), "--segment-size", "8192", "--pre-download"});
    first.WaitFor([&] {
      return server_.StallCount() > 0 && stored(new_.files["ZEPH.exe"]) && stored(new_.files["data/a.pak"]);
    });
    ASSERT_TRUE(stored(new_.files["ZEPH.exe"]) && stored(new_.files["data/a.pak"])) << first.printed();
    EXPECT_FALSE(std::filesystem::exists(folder + "predownload_version_map.txt"));
  }
  server_.ClearFaults();
  server_.ReleaseStalls();
  const int zephRequests = server_.RequestCount(std::string(kPreFolder) + "ZEPH.exe");
  const int pakRequests = server_.RequestCount(std::string(kPreFolder) + "data/a.pak");

  Peer second({server_.Url(kGateFolder), "--segment-size", "8192", "--pre-download"});
  ASSERT_EQ(second.Finish(), 0) << second.printed();
  EXPECT_EQ(testsupport::FileBytes(folder + "predownload_version_map.txt"), updatetest::MapOf(new_));
  for (const char* path : {"ZEPH.exe", "data/a.pak", "new/c.bin"}) {
    EXPECT_EQ(testsupport::FileBytes(folder + patchtest::Md5Text(new_.files[path])), new_.files[path]) << path;
  }
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "ZEPH.exe"), zephRequests) << "stored already";
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "data/a.pak"), pakRequests) << "stored already";
  EXPECT_EQ(updatetest::ReadTree("game"), old_.files) << "the installed game is left alone";
}

}  // namespace
