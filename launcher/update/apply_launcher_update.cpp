/*
 * Carries out the launcher's update in a single pass over the update map, called from
 * ApplyUpdateState::Enter. Each entry not yet in place is made whole in the update folder, from
 * its patch if need be, then copied to its target or left there and flagged for the exit step. A
 * failed entry is noted and the loop goes on, but only a pass without failures replaces the
 * version map, writes the two lists and deletes the patches.
 */
#include <string>
#include <vector>

#include "base/file_replace.h"
#include "base/json_file.h"
#include "base/safe_relative_path.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/pending_updates.h"
#include "launcher/update/apply_update_state.h"
#include "launcher/download/local_file.h"
#include "launcher/update/patch_names.h"
#include "launcher/update/stage_files.h"
#include "launcher/update/update_errors.h"
#include "launcher/update/update_files.h"

namespace {

// What the running launcher holds and the self-replacement puts in place at exit.
constexpr const char* kNewLauncherName = "launcher.exe";
constexpr const char* kBrowserFilePrefix = "cef";
constexpr const char* kFontSuffix = ".ttf";

// Searching backwards from position 0 can match only at the very start, so "cef/a.pak" passes and
// "bin/cef.pak" does not.
bool IsBrowserFile(const std::string& path) { return path.rfind(kBrowserFilePrefix, 0) == 0; }

bool IsFontFile(const std::string& path) {
  const std::string suffix = kFontSuffix;
  // The length test must come first: for a shorter path the unsigned subtraction would wrap. For
  // "a.ttf" the comparison starts at 5 - 4 = 1. Case matters.
  return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void ApplyLauncherUpdate(ApplyUpdateState& state) {
  LauncherData& model = LauncherData::Instance();
  model.newLauncherExe = false;
  model.cefUpdatePending = false;
  model.fontUpdatePending = false;
  const std::string browserListPath = UpdateFilePath(kCefUpdateListName);
  const std::string fontListPath = UpdateFilePath(kFontUpdateListName);
  // Lists left by an earlier run go first, so a list present after this call was written by it.
  DeleteLocalFile(browserListPath);
  DeleteLocalFile(fontListPath);

  std::string errors;
  std::vector<std::string> browserFiles;
  std::vector<std::string> fontFiles;
  std::vector<std::string> patchFiles;
  const StageFiles files = FilesOfStage(kLauncherStage);
  const VersionMap& patches = model.versionMaps[files.patchMapKey];
  const bool patchesUsed = model.PatchOption > 0 && !patches.empty();
  for (const auto& [path, info] : model.versionMaps[files.updateMapKey]) {
    if (!IsSafeRelativePath(path)) {
      errors += " " + path;
      continue;
    }
    const std::string source = UpdateFilePath(path);
    const std::string target = InstalledFilePath(kLauncherStage, path);
    CreateParentFolder(target);
    // What this run verified of the file already is not read again.
    const auto found = state.known.find(path);
    const KnownContent* known = found == state.known.end() ? nullptr : &found->second;
    // A font is installed elsewhere; anything else already in place was put there by an
    // earlier run.
    const bool font = IsFontFile(path);
    if (!font && (known ? *known == KnownContent::kInPlace : FileHasContent(target, info))) continue;
    const bool patched = patchesUsed && patches.count(path) != 0;
    // Noted even when the whole file turns out to be there already, so that a spent patch is
    // deleted too.
    if (patched) patchFiles.push_back(PatchFilePath(source));
    // An entry known as kPatchFetched is not kFetched, so it goes on to be made from its patch
    // without the source being read.
    if (!(known ? *known == KnownContent::kFetched : FileHasContent(source, info))) {
      if (!patched) {
        errors += " " + path;
        continue;
      }
      const int32_t patchCode = MakeFileFromPatch(PatchBasePath(kLauncherStage, path), source, info);
      if (patchCode != 0) {
        errors += " " + path + "(" + std::to_string(patchCode) + ")";
        continue;
      }
    }
    if (path == kNewLauncherName) {
      model.newLauncherExe = true;
      model.restartPromptArmed = true;
    } else if (IsBrowserFile(path)) {
      browserFiles.push_back(path);
      model.cefUpdatePending = true;
    } else if (font) {
      fontFiles.push_back(path);
      model.fontUpdatePending = true;
    } else if (CopyFileIntoPlace(WidePath(source), WidePath(target), ContentCheck(info))) {
      DeleteLocalFile(source);
      if (path == kResourceArchiveEntry) model.resourcesChanged = 1;
    } else {
      errors += " " + path;
    }
  }

  // Returning here keeps the installed map and the patches, so a later check still sees the
  // difference.
  if (!errors.empty()) {
    state.message = kApplyFailedText;
    state.detail = errors;
    state.result = -1;
    return;
  }
  if (MoveFileIntoPlace(files.fetchedMapPath, files.mapPath)) model.ReadLauncherVersion();
  if (!browserFiles.empty()) WriteStringListFile(browserListPath, browserFiles);
  if (!fontFiles.empty()) WriteStringListFile(fontListPath, fontFiles);
  for (const std::string& patchFile : patchFiles) DeleteLocalFile(patchFile);
  state.result = 1;
}
