/*
 * Picks the installed version a stage's patches start from, and allows patches only with a
 * positive option and a known version.
 */
#include "launcher/engine/patch_policy.h"

#include "launcher/core/launcher_data.h"
#include "launcher/engine/state.h"

std::string PatchBaseVersion(int32_t stage) {
  const VersionStrings versions = LauncherData::Instance().Versions();
  return stage == kLauncherStage ? versions.launcherVersion : versions.localGameVersion;
}

bool PatchesUsed(const std::string& baseVersion) {
  return LauncherData::Instance().PatchOption > 0 && !baseVersion.empty();
}
