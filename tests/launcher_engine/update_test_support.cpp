/*
 * Turns in-memory game versions into what an update test needs on both sides: a folder on disk and
 * the files on the server. ServeUpdate brings the parts together, using MapOf for the version map
 * and again for the patch list. ReadTree gives back the same kind of map that WriteTree takes, so
 * an updated folder can be compared directly with a version's files.
 */
#include "tests/launcher_engine/update_test_support.h"

#include <filesystem>

#include "tests/launcher_engine/patch_test_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/patch_files.h"

namespace updatetest {
namespace {

constexpr const char* kMapName = "version_map.txt";

// Patches are filed under the version being left, such as patchs/1_0_1/ for an update from 1_0_1.
// The content folder must end with a slash, as the parts are simply joined.
std::string PatchFolder(const std::string& contentFolder, const GameVersion& from) {
  return contentFolder + "patchs/" + from.version + "/";
}

}  // namespace

// Paths and versions go into the JSON unescaped, so they must not contain quotes or backslashes.
std::string MapOf(const GameVersion& game) {
  std::string list;
  for (const auto& [path, bytes] : game.files) {
    if (!list.empty()) list += ",";
    list += "\"" + path + "\": {\"md5\": \"" + patchtest::Md5Text(bytes) + "\", \"size\": " +
            std::to_string(bytes.size()) + "}";
  }
  return "{\"list\": {" + list + "}, \"version\": \"" + game.version + "\"}";
}

// Files already in the folder but not in the map stay there.
void WriteTree(const std::string& folder, const Files& files) {
  for (const auto& [path, bytes] : files) testsupport::WriteFileBytes(folder + "/" + path, bytes);
}

Files ReadTree(const std::string& folder) {
  Files files;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    // Forward slashes on every platform, so the keys match those of Files.
    const std::string path = std::filesystem::relative(entry.path(), folder).generic_string();
    // Only the map at the top is skipped; a file of that name in a subfolder is kept.
    if (path != kMapName) files[path] = testsupport::FileBytes(entry.path().string());
  }
  return files;
}

Files ServeUpdate(testsupport::HttpServer& server, const std::string& contentFolder, const GameVersion& from,
                  const GameVersion& to, bool patches, const std::string& suffix) {
  server.AddFile(contentFolder + kMapName, MapOf(to));
  for (const auto& [path, bytes] : to.files) server.AddFile(contentFolder + path, bytes);
  Files made;
  if (!patches) return made;
  // Holds patch bytes in place of game files, so MapOf writes the digests and sizes of the patches
  // under the new version.
  GameVersion list{to.version, {}};
  for (const auto& [path, bytes] : to.files) {
    const auto old = from.files.find(path);
    // New and unchanged files get no patch. From OldGame to NewGame that leaves ZEPH.exe and
    // data/a.pak.
    if (old == from.files.end() || old->second == bytes) continue;
    made[path] = patchtest::MakeRealPatch(old->second, bytes);
    list.files[path] = made[path];
    server.AddFile(PatchFolder(contentFolder, from) + path + suffix, made[path]);
  }
  server.AddFile(PatchFolder(contentFolder, from) + "patch_list.txt", MapOf(list));
  // The probe finds the executable's patch, or a stand-in when it has none.
  if (suffix == ".patch" && made.count("ZEPH.exe") == 0) server.AddFile(PatchFolder(contentFolder, from) + "ZEPH.exe.patch", "probe");
  return made;
}

GameVersion OldGame() {
  return {"1_0_1",
          {{"ZEPH.exe", testsupport::Binary(40000, 1)},
           {"data/a.pak", testsupport::Binary(30000, 2)},
           {"data/b.pak", testsupport::Binary(20000, 3)},
           {"old.txt", testsupport::Text(50, 7)}}};
}

// The executable keeps its size and has 2000 bytes changed, every fourth from 1000 up to 8996.
// data/a.pak keeps its old 30000 bytes and grows by 3000 at the end.
GameVersion NewGame() {
  std::string executable = testsupport::Binary(40000, 1);
  // Small changes spread over a range: the patch carries them as differences to the old bytes,
  // so it makes the new file from the old one only.
  for (size_t at = 1000; at < 9000; at += 4) executable[at] = static_cast<char>(executable[at] + 1);
  std::string pak = testsupport::Binary(30000, 2);
  pak += testsupport::Binary(3000, 10);
  return {"1_0_2",
          {{"ZEPH.exe", executable},
           {"data/a.pak", pak},
           {"data/b.pak", testsupport::Binary(20000, 3)},
           {"new/c.bin", testsupport::Binary(25000, 4)}}};
}

}  // namespace updatetest
