/*
 * Reads the installed version and the patch switch from the shared model on each call, so an
 * answer holds only for that moment.
 */
#include "launcher/update/patch_policy.h"

#include "launcher/core/launcher_data.h"
#include "launcher/update/state.h"

std::string PatchBaseVersion(int32_t stage) {
  const VersionStrings versions = LauncherData::Instance().Versions();
  return stage == kLauncherStage ? versions.launcherVersion : versions.localGameVersion;
}

bool PatchesUsed(const std::string& baseVersion) {
  return LauncherData::Instance().PatchOption > 0 && !baseVersion.empty();
}
