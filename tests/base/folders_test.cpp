/*
 * Runs the folder functions on real files below the current folder and checks the outcome through
 * the host's own view. Paths go in with Windows or mixed separators, and the result is compared
 * with std::filesystem or with the sorted output of the shell's find, which serves as an
 * independent reference. Most tests start from the tree that BuildGameTree makes. The names are
 * relative, so a test relies on starting in a folder without leftovers.
 */
#include "base/folders.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, since ofstream does not; a bare file name has no parent to
// create.
void MakeFile(const std::string& path, const std::string& content = "x") {
  if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << content;
}

// The output of a shell command, one entry per line, sorted.
std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  char line[4096];
  // fgets keeps the line feed, which is stripped below. A line of more than 4095 bytes would
  // arrive as several entries.
  while (fgets(line, sizeof line, pipe)) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  pclose(pipe);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Makes Windows paths comparable with the output of Lines. Sorting has to follow the replacement,
// because '/' sorts before all letters and '\' between the upper and lower case ones.
std::vector<std::string> HostForm(std::vector<std::string> paths) {
  for (std::string& path : paths) std::replace(path.begin(), path.end(), '\\', '/');
  std::sort(paths.begin(), paths.end());
  return paths;
}

// game/ with files at three depths, "cef" folders at two depths, and an empty folder.
void BuildGameTree() {
  // Eight files in all, two of them below a folder named "cef". "Cefx" is there to show that a
  // skipped name must match the whole folder name.
  for (const char* file : {"game/ZEPH.exe", "game/version_map.txt", "game/data/a.pak", "game/data/b.pak",
                           "game/data/deep/c.pak", "game/cef/lib.dll", "game/data/cef/x.dat", "game/Cefx/kept.dat"}) {
    MakeFile(file);
  }
  fs::create_directories("game/empty");
}

TEST(ListFilesRecursive, FindsWhatFindFindsExceptSkippedFoldersAtAnyDepth) {
  BuildGameTree();
  std::vector<std::string> files = {"already\\there"};
  // The result is the length of the whole list, not the number of files added: 8 files less 2
  // under "cef" folders, plus the entry that was already there, gives 7.
  EXPECT_EQ(ListFilesRecursive("game/", files, {"cef"}), 7);
  ASSERT_EQ(files.front(), "already\\there");
  files.erase(files.begin());
  EXPECT_EQ(HostForm(files), Lines("find game -type f -not -path '*/cef/*'"));
  // The root was passed as "game/", but its slash is replaced by a backslash and not doubled.
  for (const std::string& file : files) EXPECT_EQ(file.rfind("game\\", 0), 0u) << file;

  // A folder's own files come before those of its subfolders.
  auto position = [&](const std::string& name) { return std::find(files.begin(), files.end(), name) - files.begin(); };
  EXPECT_LT(position("game\\version_map.txt"), position("game\\data\\a.pak"));
  EXPECT_LT(position("game\\data\\b.pak"), position("game\\data\\deep\\c.pak"));

  std::vector<std::string> none;
  EXPECT_EQ(ListFilesRecursive("missing", none, {}), -1);
}

TEST(ListFilesRecursive, DoesNotFollowLinksOutOfTheTree) {
  BuildGameTree();
  MakeFile("outside/secret.txt");
  fs::create_directory_symlink(fs::absolute("outside"), "game/data/link");
  fs::create_directory_symlink(fs::absolute("game"), "game/loop");
  std::vector<std::string> files;
  // The count stays at the tree's own 8 files: outside/secret.txt is not reached through the link,
  // and the loop back to game does not list anything twice. By default find does not follow links
  // either, so the two lists can be compared.
  EXPECT_EQ(ListFilesRecursive("game", files, {}), 8);
  EXPECT_EQ(HostForm(files), Lines("find game -type f"));
}

TEST(ListSubdirectories, NamesTheDirectSubfolders) {
  BuildGameTree();
  std::vector<std::string> names = {"stale"};
  EXPECT_EQ(ListSubdirectories("game", names), 4);
  // The old entry is gone, so this call replaces the list where ListFilesRecursive appends to it.
  // The order ignores case, as byte order would put "Cefx" before "cef".
  EXPECT_EQ(names, (std::vector<std::string>{"cef", "Cefx", "data", "empty"}));
  EXPECT_EQ(ListSubdirectories("game\\missing", names), -1);
}

TEST(CreateDirectories, CreatesEveryLevelButNeverTheCurrentFolderPrefix) {
  EXPECT_TRUE(CreateDirectories(std::string(".\\update/predownload\\1_0_5")));
  EXPECT_TRUE(CreateDirectories(std::wstring(L"save\\logs\\")));
  // The exact listing also shows that neither the leading ".\" nor the trailing backslash left a
  // stray folder behind.
  EXPECT_EQ(Lines("find . -mindepth 1 -type d"),
            (std::vector<std::string>{"./save", "./save/logs", "./update", "./update/predownload",
                                      "./update/predownload/1_0_5"}));
  EXPECT_TRUE(CreateDirectories(std::string("save")));  // existing: still true
  EXPECT_FALSE(CreateDirectories(std::string()));
  MakeFile("blocker");
  EXPECT_TRUE(CreateDirectories(std::string("blocker\\x")));  // failures are not reported...
  EXPECT_FALSE(IsDirectory(std::string("blocker\\x")));        // ...callers ask IsDirectory
}

TEST(MakeDirectoryTree, CreatesMissingLevelsAndFailsOnAFileInTheWay) {
  EXPECT_TRUE(zbase::MakeDirectoryTree(L"cef_temp\\CefLocalStorage\\x"));
  EXPECT_TRUE(fs::is_directory("cef_temp/CefLocalStorage/x"));
  EXPECT_TRUE(zbase::MakeDirectoryTree(L"cef_temp"));
  const std::wstring absolute = platform::WindowsPathFromHost(fs::absolute("abs/a/b").string());
  EXPECT_TRUE(zbase::MakeDirectoryTree(absolute.c_str()));
  EXPECT_TRUE(fs::is_directory("abs/a/b"));
  MakeFile("file");
  // Unlike CreateDirectories, this function reports a level that it could not create.
  EXPECT_FALSE(zbase::MakeDirectoryTree(L"file\\sub"));
  EXPECT_FALSE(zbase::MakeDirectoryTree(nullptr));
  EXPECT_FALSE(zbase::MakeDirectoryTree(L""));
}

TEST(DeleteDirectoryTree, RemovesFilesThenFoldersReadOnlyFilesIncluded) {
  BuildGameTree();
  // Windows refuses to delete a read-only file, so the attribute has to be dealt with before the
  // file and its folders can go.
  ASSERT_TRUE(SetFileAttributesW(L"game\\data\\deep\\c.pak", FILE_ATTRIBUTE_READONLY));
  DeleteDirectoryTree(std::wstring(L"game"));
  EXPECT_FALSE(fs::exists("game"));
  BuildGameTree();
  // Deleting a subfolder, here with a trailing slash, must leave its siblings and its parent in
  // place.
  DeleteDirectoryTree(std::string("game/data/"));
  EXPECT_EQ(Lines("find game -type f"), (std::vector<std::string>{"game/Cefx/kept.dat", "game/ZEPH.exe",
                                                                   "game/cef/lib.dll", "game/version_map.txt"}));
}

TEST(DeleteDirectoryTree, RemovesLinksButNeverWhatTheyLeadTo) {
  BuildGameTree();
  MakeFile("outside/keep/secret.txt");
  MakeFile("outside/file.txt");
  fs::create_directory_symlink(fs::absolute("outside"), "game/data/folder_link");
  fs::create_symlink(fs::absolute("outside/file.txt"), "game/file_link");
  // The listing has no type filter, so a lost folder would show up as well as a lost file.
  const std::vector<std::string> outsideBefore = Lines("find outside");
  DeleteDirectoryTree(std::string("game"));
  EXPECT_FALSE(fs::exists(fs::symlink_status("game")));
  EXPECT_EQ(Lines("find outside"), outsideBefore);

  // Given a link itself, only the link goes.
  fs::create_directory_symlink(fs::absolute("outside"), "link");
  DeleteDirectoryTree(std::string("link"));
  // symlink_status looks at the link itself, so a link whose target had vanished would still count
  // as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status("link")));
  EXPECT_EQ(Lines("find outside"), outsideBefore);
}

TEST(DeleteDirectoryTree, RefusesEmptyPathsAndDriveRoots) {
  // Work on drive C:, the session's own folder, so that "\" and "" name its root: were the
  // refusal broken, only the session folder would suffer.
  const std::string driveC = platform::HostPathFromWindows(L"C:\\");
  fs::create_directories(driveC + "/work");
  // The relative paths below, kept.txt among them, resolve from this folder.
  ASSERT_EQ(chdir((driveC + "/work").c_str()), 0);
  MakeFile("kept.txt");
  MakeFile(driveC + "/Windows/Fonts/LomaN.ttf");
  // Comparing the text with "C:\" would not be enough: "C:\Windows\.." and, from C:\work, "..\"
  // only turn out to be the root once they are resolved.
  for (const wchar_t* path : {L"", L"\\", L"/", L"C:\\", L"C:", L"C:\\Windows\\..", L"..\\"}) {
    DeleteDirectoryTree(std::wstring(path));
  }
  DeleteDirectoryTree(std::string());
  EXPECT_TRUE(fs::exists(driveC + "/work/kept.txt"));
  EXPECT_TRUE(fs::exists(driveC + "/Windows/Fonts/LomaN.ttf"));
}

TEST(DeleteDirectoryTree, KeepsWhatCannotBeDeletedWithTheFoldersThatHoldIt) {
  BuildGameTree();
  // The handle does not share delete access, so a.pak cannot be deleted while it is open.
  HANDLE held = CreateFileW(L"game\\data\\a.pak", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  DeleteDirectoryTree(std::string("game"));
  // One failure does not stop the run: everything else is removed, and only the folders on the
  // path to a.pak stay.
  EXPECT_EQ(Lines("find game"), (std::vector<std::string>{"game", "game/data", "game/data/a.pak"}));
  CloseHandle(held);
}

TEST(IsDirectory, AnswersForRelativeAndAbsolutePaths) {
  BuildGameTree();
  EXPECT_TRUE(IsDirectory(std::string("game\\data")));
  EXPECT_TRUE(IsDirectory(std::wstring(L".\\game/data/")));
  EXPECT_TRUE(IsDirectory(platform::WindowsPathFromHost(fs::absolute("game").string())));
  // A drive root counts as a folder, although DeleteDirectoryTree refuses it.
  EXPECT_TRUE(IsDirectory(std::wstring(L"C:\\")));
  EXPECT_FALSE(IsDirectory(std::string("game\\ZEPH.exe")));
  EXPECT_FALSE(IsDirectory(std::string("game\\none")));
}

}  // namespace
