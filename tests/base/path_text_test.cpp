/*
 * Pins down how path text is normalised, split and cut to its folder, and which folders the
 * launcher derives from it. The functions differ in what they do with separators and with their
 * outputs on failure, and the tables fix those differences. All but the last test work on text
 * alone; that one asks the running module for its path.
 */
#include "base/path_text.h"

#include <gtest/gtest.h>

#include "base/launcher_dirs.h"
#include "base/module_path.h"

namespace {

// Every separator at the end is dropped first, and one backslash is added back if a trailing one
// is wanted. So "a/b//" becomes "a\b", and the empty path with a trailing separator becomes a lone
// backslash.
TEST(NormalizePath, TurnsSlashesIntoBackslashesAndFixesTheEnd) {
  struct Case {
    std::string path;
    bool trailing;
    std::string normal;
  } cases[] = {
      {"a/b/", false, "a\\b"},       {"a\\b", true, "a\\b\\"},  {"", false, ""},
      {"", true, "\\"},              {"a/b//", false, "a\\b"},  {"a/", true, "a\\"},
      {"C:/x\\y", false, "C:\\x\\y"}, {"\\", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizePath(c.path, c.trailing), c.normal) << c.path << " " << c.trailing;
  }
  EXPECT_EQ(NormalizePath(std::wstring(L"d\x00E9/j\x00E0/"), false), L"d\x00E9\\j\x00E0");
}

// The folder comes back normalised and without its final separator: "C:/x/y.exe" gives "C:\x" and
// "y.exe". A path ending in a separator still splits, with an empty name.
TEST(SplitPath, SplitsAtTheLastSeparatorOfEitherKind) {
  struct Case {
    std::string path;
    bool splits;
    std::string folder;
    std::string name;
  } cases[] = {
      {"dir/sub/file.txt", true, "dir\\sub", "file.txt"},
      {"dir\\sub/file.txt", true, "dir\\sub", "file.txt"},
      {"dir\\", true, "dir", ""},
      {"/file.txt", false, "", ""},  // the only separator is the first character
      {"file.txt", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string folder = "untouched";
    std::string name = "untouched";
    EXPECT_EQ(SplitPath(c.path, folder, name), c.splits) << c.path;
    // On failure neither output is touched, so a caller must test the result before using them.
    EXPECT_EQ(folder, c.splits ? c.folder : "untouched") << c.path;
    EXPECT_EQ(name, c.splits ? c.name : "untouched") << c.path;
  }
  std::wstring folder, name;
  EXPECT_TRUE(SplitPath(std::wstring(L"C:/x/y.exe"), folder, name));
  EXPECT_EQ(folder, L"C:\\x");
  EXPECT_EQ(name, L"y.exe");
}

// Parts end in a backslash whichever separator was used, and a run of separators counts as one:
// "C:\a\\b" gives "C:\", "a\" and "b". The two leading backslashes of a server path shrink to a
// single part.
TEST(SplitPathComponents, KeepsEachPartsSeparator) {
  struct Case {
    const wchar_t* path;
    std::vector<std::wstring> parts;
  } cases[] = {
      {L"C:\\a\\\\b", {L"C:\\", L"a\\", L"b"}},
      {L"C:/a/b/", {L"C:\\", L"a\\", L"b\\"}},
      {L"\\\\server\\x", {L"\\", L"server\\", L"x"}},
      {L"rel", {L"rel"}},
      {L"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> parts = {L"stale"};
    EXPECT_TRUE(zbase::SplitPathComponents(c.path, parts));
    EXPECT_EQ(parts, c.parts) << testing::PrintToString(std::wstring(c.path));
  }
  std::vector<std::wstring> parts = {L"stale"};
  // A null path fails but still clears the list, unlike SplitPath, which leaves its outputs alone.
  EXPECT_FALSE(zbase::SplitPathComponents(nullptr, parts));
  EXPECT_TRUE(parts.empty());
}

// The folder keeps its last separator and its slashes as written, so a file name can be appended
// directly. A separator in first position does not count, which is why "\game.exe" is refused; the
// output then stays untouched.
TEST(ExtractDirectory, KeepsTheSeparatorAndRefusesPathsWithoutOne) {
  struct Case {
    std::wstring path;
    bool found;
    std::wstring folder;
  } cases[] = {
      {L"C:\\x\\game.exe", true, L"C:\\x\\"}, {L"C:/x/", true, L"C:/x/"}, {L"a\\", true, L"a\\"},
      {L"\\", false, L""},                   {L"x", false, L""},         {L"\\game.exe", false, L""},
      {L"game.exe", false, L""},
  };
  for (const Case& c : cases) {
    std::wstring folder = L"untouched";
    EXPECT_EQ(zbase::ExtractDirectory(c.path, folder), c.found) << testing::PrintToString(c.path);
    EXPECT_EQ(folder, c.found ? c.folder : L"untouched");
  }
}

TEST(LauncherFolders, AreRelativeToTheWorkingDirectoryAndBesideTheExecutable) {
  // These paths begin with a dot, so they follow the working directory, while the default game
  // folder below follows the executable.
  EXPECT_EQ(GetSaveDirA(), ".\\save");
  EXPECT_EQ(GetSaveDirW(), L".\\save");
  EXPECT_EQ(GetUpdateDirW(), L".\\update");
  EXPECT_EQ(GetExceptionDirW(), L".\\exception");
  EXPECT_EQ(GetPreDownloadDirA(), ".\\update\\predownload");

  const std::wstring executable = zbase::GetModuleFilePath(zbase::CurrentModuleHandle());
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  ASSERT_EQ(executable.rfind(L"Z:\\", 0), 0u);
  const std::wstring folder = zbase::GetModuleDirectory();
  // The + 1 keeps the final backslash, so the game folder's name can be added without a separator.
  EXPECT_EQ(folder, executable.substr(0, executable.find_last_of(L'\\') + 1));
  EXPECT_EQ(GetDefaultGameDir(), folder + L"Corvanth Game");
}

}  // namespace
