// Where a file's patch is stored: the file's path followed by ".patch", or by ".qgdiff" when the
// content servers name their patches that way (found out by probing them before transfers).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

inline constexpr char kPatchSuffix[] = ".patch";
inline constexpr char kDiffPatchSuffix[] = ".qgdiff";

// Set when patches carry the diff suffix. Atomic, as every flag the worker shares may be read
// from another thread.
inline std::atomic<bool> PatchNameUsesDiffSuffix{false};

// The game's patch that the content servers are probed for in the installed version's patch
// folder before game files or pre-downloads are fetched: found means their patches end in
// ".patch", absent ".qgdiff".
inline constexpr char kSuffixProbeName[] = "ZEPH.exe.patch";

// Takes the probe's answer (the code and finding of a ProbeDoneCallback); a failed probe (a
// negative code) leaves the suffix as it was.
void TakeSuffixProbeAnswer(int32_t code, bool found);

// The suffix in use now.
const char* PatchSuffix();

// The patch file of a file (its path followed by the suffix in use).
std::string PatchFilePath(const std::string& filePath);
std::wstring PatchFilePath(const std::wstring& filePath);
