/*
 * Lays out small launcher trees in the working directory, has the map makers list them, and
 * compares the written file byte for byte with a text assembled by ExpectedMap. The expected
 * digests and sizes come from the md5sum and stat commands, so the makers' results are checked
 * against an independent source. The listed files must exist before ExpectedMap runs, since it
 * queries them on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "launcher/core/publishing.h"
#include "launcher/core/version_map.h"
#include "tests/support/file_bytes.h"
#include "tests/support/shell_output.h"

namespace {

using testsupport::FileBytes;
using testsupport::FirstWordOfCommand;
using testsupport::WriteFileBytes;

// A map text built from md5sum and stat, in the launcher's JSON file layout: entries in
// byte-wise path order, a tab per level, " : " after names, nested objects on their own line.
std::string ExpectedMap(std::vector<std::string> paths, const std::string& version) {
  // Callers may pass the paths in any order. Upper case sorts before lower case, so "LomaN.ttf"
  // precedes "cef/zav_libcef.dll", which precedes "launcher.exe".
  std::sort(paths.begin(), paths.end());
  std::string text = "{\n\t\"list\" : ";
  if (paths.empty()) text += "{}";
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    // An entry ends at its closing brace without a newline, so the next one can put its comma
    // right behind it.
    text += i == 0 ? "\n\t{\n" : ",\n";
    text += "\t\t\"" + path + "\" : \n\t\t{\n";
    // The single quotes keep a name with a space, such as "x y.bin", one shell word; a path
    // containing a single quote would break the command.
    text += "\t\t\t\"md5\" : \"" + FirstWordOfCommand("md5sum '" + path + "'") + "\",\n";
    text += "\t\t\t\"size\" : " + FirstWordOfCommand("stat -c %s '" + path + "'") + "\n\t\t}";
  }
  if (!paths.empty()) text += "\n\t}";
  return text + ",\n\t\"version\" : \"" + version + "\"\n}";
}

// The generator's sequence is fixed by the standard, so a seed gives the same bytes on each run,
// and different seeds keep the files' digests apart.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

TEST(MakeLauncherVersionMap, ListsTheLauncherFilesThatArePresentAndEverythingBelowCef) {
  WriteFileBytes("launcher.exe", RandomBytes(300000, 1));
  WriteFileBytes("resources.zip", RandomBytes(70001, 2));
  WriteFileBytes("SourceHanSansCNRegular.ttf", RandomBytes(4096, 3));
  // An empty file still counts as present and must be listed with size 0.
  WriteFileBytes("SourceHanSansCNBold.ttf", "");
  WriteFileBytes("LomaN.ttf", RandomBytes(17, 4));  // "LomaB.ttf" is missing
  WriteFileBytes("cef/zav_libcef.dll", RandomBytes(200000, 5));
  WriteFileBytes("cef/locales/en-US.pak", "pack");
  WriteFileBytes("cef/locales/deeper/x y.bin", RandomBytes(65536, 6));
  WriteFileBytes("other.txt", "not part of the launcher");

  MakeLauncherVersionMap(L"2.3.4");
  EXPECT_EQ(FileBytes("launcher_version_map.txt"),
            ExpectedMap({"launcher.exe", "resources.zip", "SourceHanSansCNRegular.ttf", "SourceHanSansCNBold.ttf",
                         "LomaN.ttf", "cef/zav_libcef.dll", "cef/locales/en-US.pak", "cef/locales/deeper/x y.bin"},
                        "2.3.4"));

  // The map must also be readable by the loader: the eight paths above come back, without
  // "other.txt".
  VersionMap map;
  std::string errors;
  ASSERT_TRUE(LoadVersionMapFile(L"launcher_version_map.txt", map, errors)) << errors;
  EXPECT_EQ(map.size(), 8u);
  std::string version;
  ReadVersionValue(L"launcher_version_map.txt", version, "");
  EXPECT_EQ(version, "2.3.4");
}

TEST(MakeLauncherVersionMap, AnEmptyVersionIsTheFirstOneAndAnOldMapIsReplaced) {
  WriteFileBytes("launcher.exe", "exe");
  // The old content is longer than the new map, so a writer that failed to truncate would leave a
  // tail of x behind.
  WriteFileBytes("launcher_version_map.txt", std::string(5000, 'x'));
  MakeLauncherVersionMap(L"");
  EXPECT_EQ(FileBytes("launcher_version_map.txt"), ExpectedMap({"launcher.exe"}, "1.0.0"));
}

TEST(MakeDependenceVersionMap, ListsEverythingBelowDependenceUnderItsFolderName) {
  WriteFileBytes("dependence/vc_redist.x64.exe", RandomBytes(123457, 7));
  WriteFileBytes("dependence/sub/readme.txt", "read me");
  WriteFileBytes("launcher.exe", "not listed here");
  MakeDependenceVersionMap(L"10077_5_13");
  EXPECT_EQ(FileBytes("dependence_version_map.txt"),
            ExpectedMap({"dependence/vc_redist.x64.exe", "dependence/sub/readme.txt"}, "10077_5_13"));
}

// Without the folder the map lists nothing, and it still reads as a version map.
TEST(MakeDependenceVersionMap, WithoutTheFolderWritesAnEmptyMapThatLoads) {
  MakeDependenceVersionMap(L"1.2");
  EXPECT_EQ(FileBytes("dependence_version_map.txt"), ExpectedMap({}, "1.2"));
  VersionMap map;
  std::string errors;
  EXPECT_TRUE(LoadVersionMapFile(L"dependence_version_map.txt", map, errors)) << errors;
  EXPECT_TRUE(map.empty());
}

}  // namespace
