/*
 * Sets the current directory through the Windows call and compares what is read back, in Windows
 * form and as the host sees it. The directory belongs to the whole process, so each successful
 * change is the starting point for the relative paths after it.
 */
#include <windows.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/kernel/paths.h"
#include "tests/support/test_dirs.h"

namespace {

std::wstring CurrentDirectory() {
  // The first call returns the size with the terminator, the second the length without it: for
  // "Z:\" 4, then 3. The final resize drops the terminator from the string.
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  std::wstring path(needed, L'\0');
  DWORD length = GetCurrentDirectoryW(needed, path.data());
  EXPECT_EQ(length + 1, needed);
  path.resize(length);
  return path;
}

TEST(CurrentDirectory, IsGivenAndTakenInWindowsForm) {
  std::filesystem::create_directories(testsupport::WorkDir() + "/game folder");
  const std::wstring folder = platform::WindowsPathFromHost(testsupport::WorkDir() + "/game folder");
  ASSERT_TRUE(SetCurrentDirectoryW((folder + L"\\").c_str()));
  EXPECT_EQ(CurrentDirectory(), folder) << "no trailing separator";
  EXPECT_EQ(std::filesystem::current_path(), testsupport::WorkDir() + "/game folder")
      << "relative paths of the host resolve there too";

  ASSERT_TRUE(SetCurrentDirectoryW(L".."));
  EXPECT_EQ(CurrentDirectory(), platform::WindowsPathFromHost(testsupport::WorkDir()));
  ASSERT_TRUE(SetCurrentDirectoryW(L"Z:\\"));
  EXPECT_EQ(CurrentDirectory(), L"Z:\\") << "a drive's root keeps its separator";
}

TEST(CurrentDirectory, FailsForWhatIsNoFolder) {
  EXPECT_FALSE(SetCurrentDirectoryW(L"missing"));
  // A missing last part gives "file not found", a missing folder on the way to it "path not
  // found", and an existing file ERROR_DIRECTORY.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetCurrentDirectoryW(L"missing\\deeper"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  HANDLE file = CreateFileW(L"plain.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_FALSE(SetCurrentDirectoryW(L"plain.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  wchar_t tiny[2];
  EXPECT_GT(GetCurrentDirectoryW(2, tiny), 2u) << "too small: the size needed";
}

}  // namespace
