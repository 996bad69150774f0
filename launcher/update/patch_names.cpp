/*
 * Turns the last suffix probe that succeeded into the ending of each patch path built afterwards;
 * until one succeeds, that ending is ".patch".
 */
#include "launcher/update/patch_names.h"

void TakeSuffixProbeAnswer(int32_t code, bool found) {
  if (code >= 0) PatchNameUsesDiffSuffix = !found;
}

const char* PatchSuffix() { return PatchNameUsesDiffSuffix ? kDiffPatchSuffix : kPatchSuffix; }

std::string PatchFilePath(const std::string& filePath) { return filePath + PatchSuffix(); }

std::wstring PatchFilePath(const std::wstring& filePath) {
  const std::string suffix = PatchSuffix();
  return filePath + std::wstring(suffix.begin(), suffix.end());
}
