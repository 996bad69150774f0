// A remote version map that a check has fetched (from the content servers, or inline in the
// directory answer): it is kept beside the installed map until its update has been applied,
// and its version becomes the version the check is heading for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/core/version_map.h"
#include "launcher/update/stage_files.h"

// Parses a version map fetched for the stage (ParseVersionMap) and refuses one that names a file
// the launcher keeps for itself where the stage's files go (launcher_own_files.h). False, with
// `map` left as it was and the reason in `errors`.
bool ParseFetchedMap(int32_t stage, std::string_view text, VersionMap& map, std::string& errors);

// Writes the map's text to the stage's fetched-map file, creating the game folder when it does
// not exist yet (a first install). False when the file could not be written whole.
bool SaveFetchedMap(const StageFiles& files, std::string_view text);

// The map's version (the root "version" text of the listed layout, or the "md5" of the entry
// "version" of the flat one) becomes the version downloaded; in the game stage also the
// remote game version, which an interrupted apply is resumed against.
void TakeFetchedMapVersion(int32_t stage, std::string_view text);
