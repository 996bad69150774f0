// Game versions: three decimal parts joined by "_" ("10077_5_13"). They are ordered by their
// first part, then their third part, then their second part, so 1_2_3 is lower than 1_1_4.
// The launcher's own version is never ordered: which of its files change is decided by
// comparing maps.
#pragma once

#include <cstdint>
#include <string>

struct GameVersion {
  int32_t first = 0;
  int32_t second = 0;
  int32_t third = 0;
};

// False when the text is not a version (not three parts, or a part that does not begin with a
// number within signed 32 bits; see SplitVersionTriple).
bool ParseGameVersion(const std::string& text, GameVersion& version);

// Below 0, 0 or above 0 as `a` is lower than, equal to or higher than `b` in the order of game
// versions.
int CompareGameVersions(const GameVersion& a, const GameVersion& b);

// Whether `version` is worth offering for pre-download over the `installed` version while the
// content servers offer the `target` version. Checks in this order:
//   0  `version` is empty
//  -1  `installed` is empty
//  -2  `version` is not a version
//  -3  `installed` is not a version
//  -4  `target` is given but is not a version
//  -7  `target` differs from `installed` and `version` is lower than `target`
//  -5  `target` differs from `installed` and `version` is higher than `target`
//  -6  `version` is not higher than `installed`
//   1  `version` is higher than `installed` (and equal to a `target` that differs from it)
int32_t CompareVersions(const std::string& version, const std::string& installed, const std::string& target);
