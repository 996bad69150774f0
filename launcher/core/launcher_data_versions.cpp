// The installed versions, the version-map slots and the pre-downloaded versions.
#include <algorithm>

#include "base/folders.h"
#include "base/path_text.h"
#include "base/safe_relative_path.h"
#include "base/string_split.h"
#include "base/text_encoding.h"
#include "base/whole_file.h"
#include "launcher/core/game_version.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/pre_download_folder.h"

namespace {

// The leading decimal digits of a text after blanks, as a number (saturating).
uint64_t LeadingNumber(const std::string& text) {
  // Text without a digit after the blanks gives 0, and whatever follows the digits is ignored.
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  uint64_t number = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
    // The test comes before the multiplication, so the product cannot wrap. Once the number is
    // UINT64_MAX it is above the bound for any further digit and stays there.
    number = number > (UINT64_MAX - digit) / 10 ? UINT64_MAX : number * 10 + digit;
  }
  return number;
}

std::wstring GameVersionMapPath(const std::wstring& gamePath) {
  return NormalizePath(gamePath, true) + WideFromMultiByte(kGameVersionMapName, kUtf8CodePage);
}

}  // namespace

void LauncherData::ReadLauncherVersion() {
  std::string version;
  ReadVersionValue(NormalizePath(std::wstring(L"."), true) + WideFromMultiByte(kLauncherVersionMapName, kUtf8CodePage), version,
                   kDefaultLauncherVersion);
  ChangeVersions([&](VersionStrings& versions) { versions.launcherVersion = version; });
}

// Local and remote version start out equal, so HasGameUpdate is false until a different remote
// version is stored. An empty version also empties the display text.
void LauncherData::ReadGameVersion() {
  std::string version;
  ReadVersionValue(GameVersionMapPath(Settings().gamePath), version, std::string());
  const std::string display = version.empty() ? std::string() : FormatDisplayVersion(version);
  ChangeVersions([&](VersionStrings& versions) {
    versions.localGameVersion = version;
    versions.remoteGameVersion = version;
    versions.versionDisplayText = display;
  });
}

bool LauncherData::HasGameUpdate() const {
  zbase::AutoLock hold(lock_);
  // An unknown version on either side means no update. The texts are compared for difference, not
  // order, so a lower remote version counts as an update too.
  return !versions_.remoteGameVersion.empty() && !versions_.localGameVersion.empty() &&
         versions_.remoteGameVersion != versions_.localGameVersion;
}

bool LauncherData::LoadLocalGameMap() {
  std::string errors;
  return LoadVersionMapFile(GameVersionMapPath(Settings().gamePath), versionMaps[kLocalGameMap], errors);
}

// Returns -1 when no version is offered, 0 when its folder holds a readable map of just that
// version, and 1 in all other cases.
int32_t LauncherData::CheckPreDownloadVersion() {
  const std::string version = Versions().preDownloadVersion;
  if (version.empty()) return -1;
  // A name of the listing: it names a folder that exists, whatever the offered text holds.
  if (std::find(preDownloadFolders.begin(), preDownloadFolders.end(), version) == preDownloadFolders.end()) {
    return 1;
  }
  // Cleared before the file is read, so entries of an earlier check do not survive when the read
  // fails.
  VersionMap& finished = ClearVersionMap(kLocalPreDownloadMap);
  std::string text;
  std::string errors;
  if (!ReadWholeFile(PreDownloadVersionFile(version, kPreDownloadVersionMapName), text) ||
      !ParseVersionMap(text, finished, errors)) {
    return 1;
  }
  // The folder's name alone is not enough: the map inside must state the same version.
  return GetVersionMapVersion(finished) == version ? 0 : 1;
}

// Returns the number of folders kept, or -1 when the installed version is unknown and -2 when it
// cannot be parsed; in both error cases nothing is deleted.
int32_t LauncherData::PrunePreDownloadFolders() {
  if (preDownloadFolders.empty()) return 0;
  const std::string installedText = Versions().localGameVersion;
  if (installedText.empty()) return -1;
  GameVersion installed;
  if (!ParseGameVersion(installedText, installed)) return -2;
  std::vector<std::string> kept;
  for (const std::string& name : preDownloadFolders) {
    GameVersion folder;
    if (!ParseGameVersion(name, folder)) continue;  // not ours: left on disk
    // A folder of the installed version itself is deleted as well, since only newer ones are still
    // of use.
    if (CompareGameVersions(folder, installed) > 0) {
      kept.push_back(name);
    } else {
      DeleteDirectoryTree(PreDownloadVersionFolder(name));
    }
  }
  preDownloadFolders = std::move(kept);
  return static_cast<int32_t>(preDownloadFolders.size());
}

bool LauncherData::HasPartialPreDownload() const {
  const std::string version = Versions().preDownloadVersion;
  // The offered version comes from a server: it names a folder only when it looks like one.
  if (!IsVersionFolderName(version)) return false;
  return FileOpensForReading(PreDownloadVersionFile(version, kPartialPreDownloadMapName));
}

VersionMap& LauncherData::ClearVersionMap(const std::string& key) {
  VersionMap& map = versionMaps[key];
  map.clear();
  return map;
}

// Text that does not split into three parts is returned unchanged. Otherwise the first part is
// taken apart by decimal places and the other two follow in reverse order: "1020304_5_6" gives
// "1." and leaves 20304, then "2." and leaves 304, then "3" and ".4", and ends as "1.2.3.4.6.5".
std::string LauncherData::FormatDisplayVersion(const std::string& version) {
  std::vector<std::string> parts;
  if (SplitString(version, "_", parts) != 3) return version;
  uint64_t n = LeadingNumber(parts[0]);
  std::string text;
  // A smaller number gets no leading field at all: "304_5_6" becomes "0.3.4.6.5", one field
  // shorter.
  if (n > 1000000) {
    text += std::to_string(n / 1000000) + ".";
    n %= 1000000;
  }
  if (n <= 10000) {
    text += "0.";
  } else {
    text += std::to_string(n / 10000) + ".";
    n %= 10000;
  }
  if (n < 100) {
    text += "0";
  } else {
    text += std::to_string(n / 100);
    n %= 100;
  }
  text += "." + std::to_string(n);
  return text + "." + parts[2] + "." + parts[1];
}
