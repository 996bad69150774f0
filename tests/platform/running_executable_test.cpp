#include <gtest/gtest.h>
#include <sys/stat.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/testing/shell.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"

namespace {

using namespace std::chrono_literals;

// Waits (bounded) until the condition holds.
bool Eventually(const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

PROCESS_INFORMATION Start(std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process));
  return process;
}

void End(PROCESS_INFORMATION& process) {
  TerminateProcess(process.hProcess, 1);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// The processes of the host that run the program file at `path`.
int ProcessesRunning(const std::string& path) {
  struct stat program;
  if (stat(path.c_str(), &program) != 0) return 0;
  int running = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    struct stat image;
    const std::string exe = entry.path().string() + "/exe";
    if (stat(exe.c_str(), &image) == 0 && image.st_dev == program.st_dev && image.st_ino == program.st_ino) ++running;
  }
  return running;
}

// Windows holds a running program's file: it can be neither written, replaced nor deleted until
// the program has ended, though it may be renamed.
TEST(RunningExecutable, CannotBeWrittenReplacedOrDeletedWhileItRuns) {
  std::filesystem::copy_file("/bin/sleep", "sleeper.exe");
  testsupport::WriteFileBytes("replacement.exe", "another build");
  PROCESS_INFORMATION process = Start(L"sleeper.exe 60");

  EXPECT_FALSE(CopyFileW(L"replacement.exe", L"sleeper.exe", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(CreateFileW(L"sleeper.exe", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(DeleteFileW(L"sleeper.exe"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(MoveFileExW(L"replacement.exe", L"sleeper.exe", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Reading it, and renaming it, are allowed; the renamed file is still held.
  HANDLE reading = CreateFileW(L"sleeper.exe", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reading, INVALID_HANDLE_VALUE);
  CloseHandle(reading);
  ASSERT_TRUE(MoveFileExW(L"sleeper.exe", L"renamed.exe", 0));
  EXPECT_FALSE(DeleteFileW(L"renamed.exe"));

  End(process);
  EXPECT_TRUE(DeleteFileW(L"renamed.exe")) << "free once the program has ended";
  EXPECT_TRUE(std::filesystem::exists("replacement.exe"));
}

// A program cannot delete its own file: it has the shell's command processor do it, which runs
// del once the program has ended.
TEST(CommandProcessor, DeletesAProgramsOwnFileOnceItHasEnded) {
  std::filesystem::copy_file(testsupport::BinDir() + "/window_peer", "doomed.exe");
  PROCESS_INFORMATION process = Start(L"doomed.exe delete-self");
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_TRUE(Eventually([] { return !std::filesystem::exists("doomed.exe"); }));

  const std::vector<platform::testing::ShellExecution> executions = platform::testing::ShellExecutions();
  ASSERT_EQ(executions.size(), 1u);
  EXPECT_EQ(executions[0].file, L"cmd.exe");
  EXPECT_EQ(executions[0].parameters.substr(0, 10), L"/c del /q ");
  EXPECT_EQ(executions[0].showCommand, SW_HIDE);
}

// del refuses what Windows refuses: the file of a program that another process still runs.
TEST(CommandProcessor, LeavesTheFileOfAProgramThatStillRuns) {
  std::filesystem::copy_file(testsupport::BinDir() + "/window_peer", "shared.exe");
  PROCESS_INFORMATION running = Start(L"shared.exe");
  PROCESS_INFORMATION deleting = Start(L"shared.exe delete-self");
  EXPECT_EQ(WaitForSingleObject(deleting.hProcess, 60000), WAIT_OBJECT_0);
  CloseHandle(deleting.hThread);
  CloseHandle(deleting.hProcess);
  // The command processor, a copy of the asking program until it has done its work, has ended.
  EXPECT_TRUE(Eventually([] { return ProcessesRunning("shared.exe") == 1; }));
  EXPECT_TRUE(std::filesystem::exists("shared.exe"));
  End(running);
}

}  // namespace
