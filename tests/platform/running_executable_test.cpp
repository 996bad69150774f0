#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"

namespace {

// A running program's executable cannot be written, so a program cannot overwrite itself and
// needs another process to replace it; the file may still be removed, which a temporary copy
// of the launcher does to itself before it ends.
TEST(RunningExecutable, CannotBeOverwrittenButCanBeDeleted) {
  std::filesystem::copy_file("/bin/sleep", "sleeper.exe");
  testsupport::WriteFileBytes("replacement.exe", "another build");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"sleeper.exe 60";
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process));

  EXPECT_FALSE(CopyFileW(L"replacement.exe", L"sleeper.exe", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(CreateFileW(L"sleeper.exe", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(DeleteFileW(L"sleeper.exe"));

  TerminateProcess(process.hProcess, 1);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace
