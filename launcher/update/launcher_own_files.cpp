#include "launcher/update/launcher_own_files.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "base/file_name_key.h"
#include "base/launcher_dirs.h"
#include "base/text_encoding.h"
#include "launcher/core/apply_list.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/pending_updates.h"
#include "launcher/core/replace_mode.h"
#include "launcher/download/resume_record.h"
#include "launcher/update/patch_names.h"
#include "launcher/update/state.h"

namespace {

// The browser library's data folder beside the launcher.
constexpr const char* kBrowserDataFolder = "cef_temp";

std::string Narrow(const wchar_t* name) { return MultiByteFromWide(name, kUtf8CodePage); }

// The names, as keys, of the launcher's files and folders where the stage's files go: the
// files of "update" for both stages, and those of the folder the stage installs into.
struct OwnNames {
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

OwnNames OwnNamesOfStage(int32_t stage) {
  OwnNames own;
  own.files = {kApplyListFileName, kCefUpdateListName, kFontUpdateListName, Narrow(kResourceArchiveCopyName)};
  own.folders = {kPreDownloadFolderName};
  if (stage == kLauncherStage) {
    own.files.insert(own.files.end(),
                     {kLauncherVersionMapName, kFetchedLauncherMapName, Narrow(kLauncherTempExeName)});
    own.folders.insert(own.folders.end(),
                       {kSaveFolderName, kUpdateFolderName, kExceptionFolderName, kBrowserDataFolder});
  } else {
    own.files.insert(own.files.end(), {kGameVersionMapName, kFetchedGameMapName});
  }
  for (std::string& name : own.files) name = FileNameKey(name);
  for (std::string& name : own.folders) name = FileNameKey(name);
  return own;
}

// The path names one of the launcher's files or lies in one of its folders. Only the path's
// first component is compared (a fetched map has hundreds of thousands of paths).
bool NamesOwnFile(std::string_view path, const OwnNames& own) {
  const size_t separator = path.find_first_of("/\\");
  const std::string first = FileNameKey(path.substr(0, separator));
  if (separator == std::string_view::npos) {
    for (const std::string& name : own.files) {
      if (first == name) return true;
    }
  }
  for (const std::string& folder : own.folders) {
    if (first == folder) return true;
  }
  return false;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The keys of the paths whose resume record `key` names: the record of a file or of its patch,
// or the replacement of such a record. None when it names no record.
std::vector<std::string> PathsWhoseRecordIs(std::string_view key) {
  static const std::string record = FileNameKey(kResumeRecordSuffix);
  static const std::string replacement = FileNameKey(std::string(kResumeRecordSuffix) + kResumeRecordReplacementSuffix);
  static const std::string patchSuffixes[] = {FileNameKey(kPatchSuffix), FileNameKey(kDiffPatchSuffix)};
  std::string_view file;
  if (EndsWith(key, record)) {
    file = key.substr(0, key.size() - record.size());
  } else if (EndsWith(key, replacement)) {
    file = key.substr(0, key.size() - replacement.size());
  } else {
    return {};
  }
  std::vector<std::string> paths = {std::string(file)};
  for (const std::string& patch : patchSuffixes) {
    if (EndsWith(file, patch)) paths.emplace_back(file.substr(0, file.size() - patch.size()));
  }
  return paths;
}

}  // namespace

std::string FirstPathNamingLauncherFile(int32_t stage, const VersionMap& map) {
  // The longest end of a path that tells a resume record: ".cfg.new" (Windows drops the dots
  // and blanks after it).
  constexpr size_t kRecordEnd = 8;
  const OwnNames own = OwnNamesOfStage(stage);
  std::vector<std::pair<std::string, std::string>> records;  // key, path
  for (const auto& [path, info] : map) {
    if (NamesOwnFile(path, own)) return path;
    const std::string_view trimmed = std::string_view(path).substr(0, path.find_last_not_of(". ") + 1);
    const std::string_view end = trimmed.substr(trimmed.size() - std::min(trimmed.size(), kRecordEnd));
    if (!PathsWhoseRecordIs(FileNameKey(end)).empty()) records.emplace_back(FileNameKey(path), path);
  }
  if (records.empty()) return "";
  std::unordered_set<std::string> keys;
  keys.reserve(map.size());
  for (const auto& [path, info] : map) keys.insert(FileNameKey(path));
  for (const auto& [key, path] : records) {
    for (const std::string& owner : PathsWhoseRecordIs(key)) {
      if (keys.count(owner)) return path;
    }
  }
  return "";
}

bool NamesLauncherExecutable(std::string_view path) {
  static const std::string executable = FileNameKey(Narrow(kLauncherExeName));
  return FileNameKey(path) == executable;
}
