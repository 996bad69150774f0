// The main function of every test executable: each test runs in a fresh temporary working
// directory with its own platform session folder (and the simulated user's hands off the
// keyboard and mouse), both removed afterwards (kept when the
// test failed and CORVANTH_KEEP_TEST_DIRS is set). The launcher's built-in endpoints lead to
// a closed loopback port unless a test points them at its own server. No window shows on a
// display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/display/presenter.h"
#include "platform/kernel/session.h"
#include "platform/testing/user_input.h"
#include "tests/support/endpoint_host.h"
#include "tests/support/test_dirs.h"

namespace {

std::string g_startDir;
std::string g_testDir;

class FreshFolders : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    char pattern[] = "/tmp/corvanth-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    g_testDir = made;
    std::filesystem::create_directories(g_testDir + "/work");
    std::filesystem::create_directories(g_testDir + "/session");
    setenv(platform::kSessionDirVariable, (g_testDir + "/session").c_str(), 1);
    platform::ResetSessionDirForTesting();
    platform::testing::ResetUserInput();
    ASSERT_EQ(chdir((g_testDir + "/work").c_str()), 0);
  }

  void OnTestEnd(const testing::TestInfo& info) override {
    if (chdir(g_startDir.c_str()) != 0) return;
    bool keep = info.result()->Failed() && std::getenv("CORVANTH_KEEP_TEST_DIRS");
    if (!keep) {
      std::error_code ignored;
      std::filesystem::remove_all(g_testDir, ignored);
    }
    g_testDir.clear();
  }
};

}  // namespace

// Read by the leak checker of sanitizer builds: fontconfig keeps its configuration and the
// fonts a process added for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace testsupport {

std::string TestDir() { return g_testDir; }
std::string WorkDir() { return g_testDir + "/work"; }
std::string SessionDir() { return g_testDir + "/session"; }

std::string BinDir() {
  if (const char* dir = std::getenv("CORVANTH_TEST_BIN_DIR")) return dir;
  return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

}  // namespace testsupport

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testsupport::SetEndpointHost(testsupport::kClosedLoopbackHost);
  // Tests, and the processes they start, keep to the headless desktop even where there is a
  // display; a test of the display presenter lifts it for its own processes.
  setenv(platform::display::kHeadlessVariable, "1", 1);
  g_startDir = std::filesystem::current_path().string();
  testing::UnitTest::GetInstance()->listeners().Append(new FreshFolders);
  return RUN_ALL_TESTS();
}
