/*
 * Builds the version maps that describe a published launcher or its dependence files. Both entry
 * points pass a fixed file list, a folder to search and a map name to PublishMap, which hashes
 * what it finds and writes the map beside the launcher. Paths start from ".", so the working
 * directory must be the launcher's folder before either is called.
 */
#include "launcher/core/publishing.h"

#include <windows.h>

#include <vector>

#include "base/folders.h"
#include "base/input_file_stream.h"
#include "base/md5.h"
#include "base/path_text.h"
#include "base/text_encoding.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_fonts.h"
#include "launcher/core/replace_mode.h"
#include "launcher/core/version_map.h"

namespace {

constexpr const char* kResourceArchiveName = "resources.zip";
constexpr const char* kBrowserFolderName = "cef";

std::string LauncherFolder() { return NormalizePath(std::string("."), true); }

// The files directly in the launcher's folder that a launcher version is made of, in order.
std::vector<std::string> LauncherFiles() {
  std::vector<std::string> files = {LauncherFolder() + MultiByteFromWide(kLauncherExeName, kAnsiCodePage),
                                    LauncherFolder() + kResourceArchiveName};
  // The CJK faces first, then Loma.
  for (size_t font : {2, 3, 0, 1}) files.push_back(LauncherFolder() + MultiByteFromWide(LauncherFontFiles[font], kAnsiCodePage));
  return files;
}

// The map key of a path below the launcher's folder: without the leading ".\", with "/".
std::string MapKey(const std::string& path) {
  // The prefix is cut by its length without a comparison, so every path must begin with
  // LauncherFolder(): ".\cef\a.dll" becomes "cef/a.dll".
  std::string key = path.substr(LauncherFolder().size());
  for (char& c : key) {
    if (c == '\\') c = '/';
  }
  return key;
}

void AddReadableFiles(const std::vector<std::string>& files, VersionMap& map) {
  for (const std::string& path : files) {
    InputFileStream file(path);
    // A file that cannot be opened or hashed gets no entry and the rest go on, so a missing font
    // or archive shows only as a missing key.
    if (!file.is_open()) continue;
    FileInfo info;
    if (!Md5OfStream(file, info.md5, info.size)) continue;
    map[MapKey(path)] = info;
  }
}

void PublishMap(std::vector<std::string> files, const std::string& folderBelow, const char* mapName,
                const std::wstring& version) {
  // The test matters because an empty name would search the launcher's whole folder. The list is
  // taken by value, so the search fills this call's own copy.
  if (!folderBelow.empty()) ListFilesRecursive(LauncherFolder() + folderBelow, files, {});
  VersionMap map;
  AddReadableFiles(files, map);
  // The version is stored as UTF-8, unlike the file names above, which are converted to the ANSI
  // code page.
  const std::string versionText = version.empty() ? kPublishedDefaultVersion : MultiByteFromWide(version, kUtf8CodePage);
  WriteVersionMapFile(LauncherFolder() + mapName, map, versionText);  // nothing to report to
}

}  // namespace

void MakeLauncherVersionMap(const std::wstring& version) {
  PublishMap(LauncherFiles(), kBrowserFolderName, kLauncherVersionMapName, version);
}

void MakeDependenceVersionMap(const std::wstring& version) {
  // With no fixed files, the map holds only what the search of the dependence folder finds.
  PublishMap({}, kDependenceFolderName, kDependenceVersionMapName, version);
}
