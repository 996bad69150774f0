// The launcher keeps files of its own where an update puts the files of a version: in "update"
// its records (the apply record, the lists of files waiting for the self-replacement, the copy
// of the resource archive the UI reads, the pre-download folder, and beside every download its
// resume record); in the game folder the installed and the fetched game maps; in its own folder
// its maps, its temporary copy and its folders. A version map from the servers that named one
// of them would have a server's file taken for the launcher's record (a record that skips files
// or applies fonts), or the record overwritten by the file. Such a map is refused; names are
// compared as Windows compares them (FileNameKey).
//
// The game's update leaves out the launcher's executable instead of refusing it: a game folder
// may hold the launcher, which its own check keeps current, and "update" keeps a new launcher
// executable there for the self-replacement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/core/version_map.h"

// The first path of the stage's map that names a file of the launcher (as above), "" when none
// does. A path is also one when it names the resume record of another path of the map.
std::string FirstPathNamingLauncherFile(int32_t stage, const VersionMap& map);

// Whether the path names the launcher's executable ("launcher.exe" in the folder of the map).
bool NamesLauncherExecutable(std::string_view path);
