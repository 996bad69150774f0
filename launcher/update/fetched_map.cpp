/*
 * Takes a fetched map's text through three separate steps: parsing it into a map, writing it to
 * disk unchanged, and recording its version in the launcher's shared data.
 */
#include "launcher/update/fetched_map.h"

#include <string>

#include "base/folders.h"
#include "base/path_text.h"
#include "base/whole_file.h"
#include "launcher/core/launcher_data.h"
#include "launcher/update/launcher_own_files.h"
#include "launcher/update/state.h"
#include "launcher/update/update_errors.h"

bool ParseFetchedMap(int32_t stage, std::string_view text, VersionMap& map, std::string& errors) {
  VersionMap parsed;
  if (!ParseVersionMap(text, parsed, errors)) return false;
  const std::string own = FirstPathNamingLauncherFile(stage, parsed);
  if (!own.empty()) {
    errors = kLauncherFileInMapText + own;
    return false;
  }
  // Parsing and the own-file test work on a local map, so a refusal at either leaves the caller's
  // entries untouched.
  map.swap(parsed);
  return true;
}

bool SaveFetchedMap(const StageFiles& files, std::string_view text) {
  std::wstring folder;
  std::wstring name;
  // A folder that cannot be created is not reported here; the write below then fails and returns
  // false.
  if (SplitPath(files.fetchedMapPath, folder, name) && !IsDirectory(folder)) CreateDirectories(folder);
  return WriteWholeFile(files.fetchedMapPath, text);
}

void TakeFetchedMapVersion(int32_t stage, std::string_view text) {
  std::string version;
  VersionValueOfText(text, version, std::string());
  LauncherData::Instance().ChangeVersions([&](VersionStrings& versions) {
    if (stage != kLauncherStage) versions.remoteGameVersion = version;
    versions.downloadGameVersion = version;
  });
}
