/*
 * Gives each stage its set of map slots and file paths, so that the states can run the same code
 * for both.
 */
#include "launcher/update/stage_files.h"

#include "base/path_text.h"
#include "base/text_encoding.h"
#include "launcher/core/launcher_data.h"
#include "launcher/update/state.h"

namespace {

std::wstring InFolder(const std::wstring& folder, const char* name) {
  return NormalizePath(folder, true) + WideFromMultiByte(name, kUtf8CodePage);
}

}  // namespace

StageFiles FilesOfStage(int32_t stage) {
  if (stage == kLauncherStage) {
    // Filled by position: the order must match the fields of StageFiles, and two swapped keys
    // would still compile.
    return {kLocalLauncherMap,
            kRemoteLauncherMap,
            kUpdateLauncherMap,
            kLauncherPatchMap,
            InFolder(L".", kLauncherVersionMapName),
            InFolder(L".", kFetchedLauncherMapName),
            kLauncherVersionMapName};
  }
  // Read on every call; a StageFiles kept by a state does not follow a later change of the folder.
  const std::wstring gameFolder = LauncherData::Instance().Settings().gamePath;
  return {kLocalGameMap,
          kRemoteGameMap,
          kUpdateGameMap,
          kGamePatchMap,
          InFolder(gameFolder, kGameVersionMapName),
          InFolder(gameFolder, kFetchedGameMapName),
          kGameVersionMapName};
}
