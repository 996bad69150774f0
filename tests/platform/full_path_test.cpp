/*
 * Checks how relative, drive-relative and rooted Windows paths are made absolute against the
 * process's current folder, and how the shell's path predicates classify them. Expected values are
 * built from the host's current directory, so they follow the folder the tests run in. The
 * predicate test creates folders there, so it must be writable.
 */
#include <gtest/gtest.h>
#include <shlwapi.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kernel/paths.h"

namespace {

std::wstring CurrentDirectory() {
  return platform::WindowsPathFromHost(std::filesystem::current_path().string());
}

TEST(FullPath, MakesAbsoluteAndFoldsDots) {
  // The cases append a backslash to this value, so the current folder must not be a drive root.
  const std::wstring cwd = CurrentDirectory();  // "Z:\tmp\corvanth-test-...\work"
  const std::wstring parent = cwd.substr(0, cwd.find_last_of(L'\\'));
  struct Case {
    std::wstring path;
    std::wstring full;
  } cases[] = {
      {L"save\\a.json", cwd + L"\\save\\a.json"},
      {L".\\update\\", cwd + L"\\update\\"},
      {L"a/./b/../c", cwd + L"\\a\\c"},
      {L"..\\x", parent + L"\\x"},
      {L"", cwd},
      {L".", cwd},
      {L"C:\\Windows\\..\\Fonts", L"C:\\Fonts"},
      {L"C:\\..\\..", L"C:\\"},
      {L"\\usr\\share", cwd.substr(0, 2) + L"\\usr\\share"},
      {L"Z:tmp", cwd + L"\\tmp"},  // relative to the current folder of that drive
  };
  for (const Case& c : cases) {
    wchar_t buffer[MAX_PATH];
    ASSERT_NE(_wfullpath(buffer, c.path.c_str(), MAX_PATH), nullptr);
    EXPECT_EQ(std::wstring(buffer), c.full) << testing::PrintToString(c.path);
  }
}

TEST(FullPath, RefusesASmallBufferAndAllocatesWithoutOne) {
  wchar_t small[4];
  // `C:\abc` takes seven characters with its terminator, so four cannot hold it.
  EXPECT_EQ(_wfullpath(small, L"C:\\abc", 4), nullptr);
  // Without a buffer the size 0 is no limit; the result is malloc'ed and the caller frees it.
  wchar_t* allocated = _wfullpath(nullptr, L"C:\\abc", 0);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(std::wstring(allocated), L"C:\\abc");
  std::free(allocated);
  char narrow[MAX_PATH];
  // `..` removes the whole multi-byte UTF-8 component.
  ASSERT_NE(_fullpath(narrow, "C:/d\xC3\xA9j\xC3\xA0/..", MAX_PATH), nullptr);
  EXPECT_EQ(std::string(narrow), "C:\\");
}

TEST(ShellPaths, RelativeAndDirectoryTests) {
  struct Case {
    const wchar_t* path;
    bool relative;
  } cases[] = {
      {L"", true}, {L"save\\x", true}, {L".\\x", true}, {L"..", true},
      {L"\\x", false}, {L"C:\\x", false}, {L"C:x", false}, {L"Z:", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathIsRelativeW(c.path) != FALSE, c.relative) << testing::PrintToString(std::wstring(c.path));

  std::filesystem::create_directory("dir");
  std::filesystem::create_directory("dir/sub");
  // The result is the attribute bit, 16, so comparing it with TRUE would fail.
  EXPECT_EQ(PathIsDirectoryW(L"dir\\sub"), static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(PathIsDirectoryW(L"Z:\\"), static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_FALSE(PathIsDirectoryW(L"dir\\none"));
}

}  // namespace
