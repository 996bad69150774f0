// What an update stage works on: its version-map slots in LauncherData and its map files. The
// launcher's files lie in its own folder (the working directory), the game's in the game
// folder of the settings.
#pragma once

#include <cstdint>
#include <string>

struct StageFiles {
  // The installed map, the map fetched from the content servers, the entries to fetch and the
  // patch list.
  std::string localMapKey;
  std::string remoteMapKey;
  std::string updateMapKey;
  std::string patchMapKey;
  // The installed map file, and the file where a fetched map waits until its update has been
  // applied.
  std::wstring mapPath;
  std::wstring fetchedMapPath;
  // The remote map's path on the content servers.
  std::string remoteMapName;
};

StageFiles FilesOfStage(int32_t stage);
