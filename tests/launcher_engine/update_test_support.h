// Game versions for the update tests: file trees held in memory, their version maps with real
// digests, and the content servers' side of an update from one version to the next (the map,
// the whole files, and real patches with their list).
#pragma once

#include <map>
#include <string>

#include "tests/support/http_server.h"

namespace updatetest {

// Relative path ("/" separators) -> bytes.
using Files = std::map<std::string, std::string>;

struct GameVersion {
  std::string version;
  Files files;
};

// The version map of the files in the listed layout.
std::string MapOf(const GameVersion& game);

// Writes the files below the host folder.
void WriteTree(const std::string& folder, const Files& files);
// Every regular file below the host folder, "version_map.txt" at its top left out.
Files ReadTree(const std::string& folder);

// Serves `to` below `contentFolder` of the server: "version_map.txt" and every file. With
// `patches`, also the patches from `from` of every file both versions have and that changed
// (made by make-patch in the working folder), named with `suffix`, and "patch_list.txt", all in
// the patch folder of `from`'s version; the probe finds "ZEPH.exe.patch" there exactly when the
// suffix is ".patch". The patches, path -> patch bytes.
Files ServeUpdate(testsupport::HttpServer& server, const std::string& contentFolder, const GameVersion& from,
                  const GameVersion& to, bool patches, const std::string& suffix = ".patch");

// Two versions with a changed executable, a changed and an unchanged data file, a new file in a
// new folder and a file the new version no longer has.
GameVersion OldGame();
GameVersion NewGame();

}  // namespace updatetest
