// The "BSDIFN40" patch, the bsdiff 4.0 layout with raw blocks instead of bzip2 streams, as the
// container holds it once inflated:
//
//   0   "BSDIFN40"
//   8   control block length   (packed integer)
//   16  diff block length      (packed integer)
//   24  new file size          (packed integer)
//   32  control block: entries of three packed integers (x, y, z)
//       diff block: x bytes per entry, added byte by byte to the old file's bytes
//       extra block: y bytes per entry, copied as they are (the rest of the patch)
//
// Starting at old and new position 0, each entry makes x new bytes from diff bytes plus the old
// bytes at the old position (an old byte outside the old file counts as 0), then y new bytes
// from the extra block; the old position then moves by x + z and the new one by x + y. The new
// file is complete when the new position reaches the new size.
//
// Both appliers walk the same entries through `ControlWalker`, which checks every value against
// the blocks and the new size in 64-bit arithmetic before a byte is touched.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::string_view kPatchMagic = "BSDIFN40";
inline constexpr int64_t kPatchHeaderBytes = 32;
inline constexpr int64_t kPackedIntegerBytes = 8;
inline constexpr int64_t kControlEntryBytes = 3 * kPackedIntegerBytes;

// bsdiff's integer: 8 bytes, the magnitude little-endian in the low 63 bits, the sign in the top
// bit of the last byte.
int64_t ReadPackedInteger(const uint8_t* bytes);

enum class PatchHeaderStatus {
  kOk,
  kTooShort,          // fewer than 32 bytes
  kWrongMagic,
  kNegativeLength,    // a block length or the new size below 0
  kDiffPastEnd,       // the diff block would start beyond the patch
  kExtraPastEnd,      // the extra block would start beyond the patch
  kNewSizePastBlocks, // more new bytes than the diff and extra blocks can make
};

// Where the blocks of a patch lie, as offsets into it.
struct PatchLayout {
  int64_t controlStart = 0;
  int64_t diffStart = 0;
  int64_t extraStart = 0;
  int64_t end = 0;
  int64_t newSize = 0;
};

PatchHeaderStatus ReadPatchHeader(const uint8_t* patch, int64_t length, PatchLayout& layout);

// One control entry, placed: `diffLength` bytes at `newPosition` are diff bytes plus the old
// bytes from `oldPosition` on, then `extraLength` bytes are copied from `extra`.
struct ControlEntry {
  int64_t oldPosition = 0;
  int64_t newPosition = 0;
  int64_t diffLength = 0;
  int64_t extraLength = 0;
  const uint8_t* diff = nullptr;
  const uint8_t* extra = nullptr;
};

// The part of a diff run's old range [oldPosition, oldPosition + length) that lies inside an
// old file of `oldSize` bytes, as offsets into the old file; begin == end when none does. Old
// bytes outside the file count as 0, so only this part is ever read.
struct OldRange {
  int64_t begin = 0;
  int64_t end = 0;
};
OldRange OldBytesInside(int64_t oldPosition, int64_t length, int64_t oldSize);

// Writes `count` new bytes of a diff run whose old range begins at `oldPosition`: each diff byte
// plus its old byte, modulo 256, where `inside` (that range's part inside the old file, with
// its bytes at `insideBytes`) has one, else the diff byte alone.
void MakeDiffBytes(uint8_t* newBytes, const uint8_t* diff, int64_t count, int64_t oldPosition,
                   OldRange inside, const uint8_t* insideBytes);

enum class ControlStatus {
  kEntry,          // `entry` holds the next entry
  kComplete,       // the new position has reached the new size
  kShortControl,            // the control block ends inside an entry
  kNegativeRun,             // x or y below 0
  kDiffRunPastNewFile,      // x past the new size
  kDiffRunPastBlock,        // x past the end of the diff block
  kExtraRunPastNewFile,     // x + y past the new size
  kExtraRunPastBlock,       // y past the end of the extra block
  kOldPositionOutOfRange,   // the old position would leave the 64-bit range
};

// Reads the control entries of a patch whose header has been read, one at a time, and checks
// each against the control, diff and extra blocks and the new size. An entry it hands out is
// safe to apply: its diff and extra bytes lie inside their blocks, its new bytes inside the new
// file, and old position + x is a valid 64-bit value.
class ControlWalker {
 public:
  ControlWalker(const uint8_t* patch, const PatchLayout& layout);

  ControlStatus Next(ControlEntry& entry);

 private:
  const uint8_t* patch_;
  PatchLayout layout_;
  int64_t controlCursor_;
  int64_t diffCursor_;
  int64_t extraCursor_;
  int64_t oldPosition_ = 0;
  int64_t newPosition_ = 0;
};
