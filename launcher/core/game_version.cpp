/*
 * Parses version texts and ranks them for the pre-download decision, where the order of the checks
 * settles which result code is reported when several would fit.
 */
#include "launcher/core/game_version.h"

#include "base/string_split.h"

bool ParseGameVersion(const std::string& text, GameVersion& version) {
  return SplitVersionTriple(text, version.first, version.second, version.third);
}

int CompareGameVersions(const GameVersion& a, const GameVersion& b) {
  if (a.first != b.first) return a.first < b.first ? -1 : 1;
  if (a.third != b.third) return a.third < b.third ? -1 : 1;
  if (a.second != b.second) return a.second < b.second ? -1 : 1;
  return 0;
}

int32_t CompareVersions(const std::string& version, const std::string& installed, const std::string& target) {
  if (version.empty()) return 0;
  if (installed.empty()) return -1;
  GameVersion offered;
  GameVersion current;
  if (!ParseGameVersion(version, offered)) return -2;
  if (!ParseGameVersion(installed, current)) return -3;
  if (!target.empty()) {
    GameVersion wanted;
    if (!ParseGameVersion(target, wanted)) return -4;
    // A target equal to the installed version decides nothing here. With installed 1_1_1, target
    // 1_1_3 and version 1_1_2, the result is -7 although the version is higher than the installed
    // one.
    if (CompareGameVersions(wanted, current) != 0) {
      const int order = CompareGameVersions(offered, wanted);
      if (order < 0) return -7;
      if (order > 0) return -5;
    }
  }
  return CompareGameVersions(offered, current) > 0 ? 1 : -6;
}
