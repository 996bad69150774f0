// The patch the launcher applies, before it is wrapped in its container: the bsdiff 4.0
// layout with raw blocks instead of bzip2 streams.
//
//   0   "BSDIFN40"
//   8   control block length   (packed integer)
//   16  diff block length      (packed integer)
//   24  new file size          (packed integer)
//   32  control block: entries of three packed integers (x, y, z)
//       diff block: x bytes per entry, added byte by byte to the old file's bytes
//       extra block: y bytes per entry, copied as they are
//
// A packed integer is 8 bytes: the magnitude little-endian, the sign in the top bit of the last
// byte. The launcher reads only the low 32 bits of the magnitude, so every value a patch holds
// must stay below 2^31.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace makepatch {

inline constexpr std::string_view kPatchMagic = "BSDIFN40";
inline constexpr size_t kHeaderBytes = 32;
inline constexpr size_t kPackedIntegerBytes = 8;
inline constexpr size_t kControlEntryBytes = 3 * kPackedIntegerBytes;
inline constexpr int64_t kLargestValue = INT32_MAX;

// The three blocks of a patch and the size of the file it makes.
struct RawPatch {
  std::string control;
  std::string diff;
  std::string extra;
  int64_t newSize = 0;
};

int64_t ReadPackedInteger(const char* bytes);
void AppendPackedInteger(std::string* out, int64_t value);

// Checks that the patch turns a file of `oldSize` bytes into one of its new size the way bsdiff
// 4.0 does, within the launcher's limits: whole control entries, no negative run, every diff run
// inside the old file, the blocks used up exactly. Empty when it does, else what is wrong.
std::string CheckRawPatch(const RawPatch& patch, int64_t oldSize);

// "BSDIFN40", the header and the blocks.
std::string SerializeRawPatch(const RawPatch& patch);

}  // namespace makepatch
