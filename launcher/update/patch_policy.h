// When a stage fetches patches instead of whole files. Patches start from the installed
// version: the game's in the game stage, the launcher's own in the launcher stage; they are
// used while the directory service's "PatchOption" is above 0 and that version is known.
#pragma once

#include <cstdint>
#include <string>

// The installed version the stage's patches start from ("" when no game is installed).
std::string PatchBaseVersion(int32_t stage);

bool PatchesUsed(const std::string& baseVersion);
