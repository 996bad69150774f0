/*
 * Checks a patch held in memory and turns it into steps that build the new file. ReadPatchHeader
 * must succeed first, because the ControlWalker trusts the block offsets in its layout. The walker
 * then yields one checked entry per call, pointing into the patch, so the patch bytes must outlive
 * the entries. For an entry's diff run, OldBytesInside clips the old range to the old file and
 * MakeDiffBytes adds those old bytes to the diff bytes.
 */
#include "launcher/patch/patch_format.h"

#include <algorithm>
#include <cstring>

int64_t ReadPackedInteger(const uint8_t* bytes) {
  uint64_t magnitude = 0;
  for (int i = 7; i >= 0; --i) magnitude = (magnitude << 8) | bytes[i];
  // The top bit is a sign, not two's complement: 05 00 00 00 00 00 00 80 reads as -5. The
  // magnitude stays below 2^63, so negating it cannot overflow.
  const bool negative = (magnitude >> 63) != 0;
  const int64_t value = static_cast<int64_t>(magnitude & ~(uint64_t{1} << 63));
  return negative ? -value : value;
}

PatchHeaderStatus ReadPatchHeader(const uint8_t* patch, int64_t length, PatchLayout& layout) {
  if (length < kPatchHeaderBytes) return PatchHeaderStatus::kTooShort;
  if (std::memcmp(patch, kPatchMagic.data(), kPatchMagic.size()) != 0) {
    return PatchHeaderStatus::kWrongMagic;
  }
  const int64_t controlLength = ReadPackedInteger(patch + 8);
  const int64_t diffLength = ReadPackedInteger(patch + 16);
  const int64_t newSize = ReadPackedInteger(patch + 24);
  if (controlLength < 0 || diffLength < 0 || newSize < 0) return PatchHeaderStatus::kNegativeLength;
  // Compared as remainders, so no sum of header values can overflow.
  if (controlLength > length - kPatchHeaderBytes) return PatchHeaderStatus::kDiffPastEnd;
  const int64_t diffStart = kPatchHeaderBytes + controlLength;
  if (diffLength > length - diffStart) return PatchHeaderStatus::kExtraPastEnd;
  const int64_t extraStart = diffStart + diffLength;
  // Every new byte is one diff byte or one extra byte: a larger new size can never be made,
  // and must not size a buffer or a file.
  if (newSize > diffLength + (length - extraStart)) return PatchHeaderStatus::kNewSizePastBlocks;
  // The layout is written only here, so a refused header leaves the caller's layout as it was.
  layout = {kPatchHeaderBytes, diffStart, extraStart, length, newSize};
  return PatchHeaderStatus::kOk;
}

// Clips a run to the old file: position -3, length 10 and old size 5 give {0, 5}. A run wholly
// outside gives an empty range.
OldRange OldBytesInside(int64_t oldPosition, int64_t length, int64_t oldSize) {
  if (oldPosition >= oldSize || length <= 0) return {};
  // Below oldSize, so the sum stays in range for every length a checked entry can have.
  const int64_t end = std::min(oldPosition + length, oldSize);
  const int64_t begin = std::max<int64_t>(oldPosition, 0);
  if (begin >= end) return {};
  return {begin, end};
}

namespace {

// sum[i] = diff[i] + old[i], sixteen lanes at a time: not every compiler vectorises the plain
// loop at -O2.
void AddBytes(uint8_t* sum, const uint8_t* diff, const uint8_t* old, int64_t count) {
  using Lanes = uint8_t __attribute__((vector_size(16)));
  int64_t i = 0;
  for (; i + 16 <= count; i += 16) {
    Lanes a;
    Lanes b;
    // Copying through memcpy lets the three pointers have any alignment.
    std::memcpy(&a, diff + i, sizeof a);
    std::memcpy(&b, old + i, sizeof b);
    a += b;
    std::memcpy(sum + i, &a, sizeof a);
  }
  // The last bytes, at most 15, are added singly; sums wrap at 256 as in the lanes, so 250 + 10
  // gives 4.
  for (; i < count; ++i) sum[i] = static_cast<uint8_t>(diff[i] + old[i]);
}

}  // namespace

void MakeDiffBytes(uint8_t* newBytes, const uint8_t* diff, int64_t count, int64_t oldPosition,
                   OldRange inside, const uint8_t* insideBytes) {
  if (inside.end <= inside.begin) {
    std::memcpy(newBytes, diff, static_cast<size_t>(count));
    return;
  }
  // Diff bytes with no old byte beneath them are copied unchanged. With position -3, count 10 and
  // range {0, 5}, 3 bytes are copied, 5 are added to old bytes and the last 2 are copied.
  const int64_t lead = inside.begin - oldPosition;
  const int64_t length = inside.end - inside.begin;
  std::memcpy(newBytes, diff, static_cast<size_t>(lead));
  AddBytes(newBytes + lead, diff + lead, insideBytes, length);
  std::memcpy(newBytes + lead + length, diff + lead + length,
              static_cast<size_t>(count - lead - length));
}

ControlWalker::ControlWalker(const uint8_t* patch, const PatchLayout& layout)
    : patch_(patch),
      layout_(layout),
      controlCursor_(layout.controlStart),
      diffCursor_(layout.diffStart),
      extraCursor_(layout.extraStart) {}

ControlStatus ControlWalker::Next(ControlEntry& entry) {
  if (newPosition_ >= layout_.newSize) return ControlStatus::kComplete;
  if (layout_.diffStart - controlCursor_ < kControlEntryBytes) return ControlStatus::kShortControl;
  const uint8_t* control = patch_ + controlCursor_;
  const int64_t x = ReadPackedInteger(control);
  const int64_t y = ReadPackedInteger(control + kPackedIntegerBytes);
  const int64_t z = ReadPackedInteger(control + 2 * kPackedIntegerBytes);

  // Order matters: x must be known to fit before newLeft - x is used as the room for y.
  const int64_t newLeft = layout_.newSize - newPosition_;
  if (x < 0 || y < 0) return ControlStatus::kNegativeRun;
  if (x > newLeft) return ControlStatus::kDiffRunPastNewFile;
  if (x > layout_.extraStart - diffCursor_) return ControlStatus::kDiffRunPastBlock;
  if (y > newLeft - x) return ControlStatus::kExtraRunPastNewFile;
  if (y > layout_.end - extraCursor_) return ControlStatus::kExtraRunPastBlock;
  int64_t oldAfterDiff = 0;
  int64_t nextOldPosition = 0;
  // The old position may leave the old file, even below zero, and only overflow is refused. From
  // 100, x = 20 and z = -50 lead to 70.
  if (__builtin_add_overflow(oldPosition_, x, &oldAfterDiff) ||
      __builtin_add_overflow(oldAfterDiff, z, &nextOldPosition)) {
    return ControlStatus::kOldPositionOutOfRange;
  }

  entry.oldPosition = oldPosition_;
  entry.newPosition = newPosition_;
  entry.diffLength = x;
  entry.extraLength = y;
  entry.diff = patch_ + diffCursor_;
  entry.extra = patch_ + extraCursor_;

  // Cursors move only after all checks pass, so a refused entry changes neither the walker nor the
  // caller's entry.
  controlCursor_ += kControlEntryBytes;
  diffCursor_ += x;
  extraCursor_ += y;
  oldPosition_ = nextOldPosition;
  newPosition_ += x + y;
  return ControlStatus::kEntry;
}
