/*
 * Turns integers into sign-and-magnitude bytes and back, checks a patch by replaying its control
 * entries without building the new file, and joins header and blocks into one string.
 * SerializeRawPatch checks nothing itself, so the limits hold only for a patch that CheckRawPatch
 * has passed.
 */
#include "tools/make-patch/patch_format.h"

namespace makepatch {

int64_t ReadPackedInteger(const char* bytes) {
  uint64_t magnitude = 0;
  for (int i = 7; i >= 0; --i) magnitude = (magnitude << 8) | static_cast<unsigned char>(bytes[i]);
  const bool negative = (magnitude >> 63) != 0;
  magnitude &= ~(uint64_t{1} << 63);
  const int64_t value = static_cast<int64_t>(magnitude);
  return negative ? -value : value;
}

void AppendPackedInteger(std::string* out, int64_t value) {
  uint64_t magnitude =
      value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char bytes[kPackedIntegerBytes];
  for (char& byte : bytes) {
    byte = static_cast<char>(magnitude & 0xFF);
    magnitude >>= 8;
  }
  // The sign goes in after the magnitude is laid out: -5 becomes 05, six zero bytes and 80.
  if (value < 0) bytes[7] = static_cast<char>(bytes[7] | 0x80);
  out->append(bytes, sizeof bytes);
}

std::string CheckRawPatch(const RawPatch& patch, int64_t oldSize) {
  if (patch.newSize < 0 || patch.newSize > kLargestValue) return "the new file is 2 GiB or larger";
  if (patch.control.size() % kControlEntryBytes != 0)
    return "the control block holds a partial entry";
  // The extra block needs no limit here: all of it must be used, so its size counts towards
  // newSize, which is limited above.
  if (patch.control.size() > kLargestValue || patch.diff.size() > kLargestValue) {
    return "a block is 2 GiB or larger";
  }
  int64_t oldPosition = 0;
  int64_t newPosition = 0;
  size_t diffUsed = 0;
  size_t extraUsed = 0;
  for (size_t at = 0; at < patch.control.size(); at += kControlEntryBytes) {
    const int64_t x = ReadPackedInteger(patch.control.data() + at);
    const int64_t y = ReadPackedInteger(patch.control.data() + at + kPackedIntegerBytes);
    const int64_t z = ReadPackedInteger(patch.control.data() + at + 2 * kPackedIntegerBytes);
    if (x < 0 || y < 0 || x > kLargestValue || y > kLargestValue || z < -kLargestValue ||
        z > kLargestValue) {
      return "a control entry is out of range";
    }
    // An entry may leave the old position outside the file, since only a later entry with x > 0
    // reads there.
    if (x > 0 && (oldPosition < 0 || oldPosition + x > oldSize))
      return "a diff run reads outside the old file";
    // Comparing with the room left avoids negative remainders: with newSize 10 and newPosition 6,
    // x = 3 passes and y may be at most 1.
    if (x > patch.newSize - newPosition || y > patch.newSize - newPosition - x) {
      return "the control entries make a longer file than the header says";
    }
    if (static_cast<uint64_t>(x) > patch.diff.size() - diffUsed ||
        static_cast<uint64_t>(y) > patch.extra.size() - extraUsed) {
      return "a control entry runs past the diff or extra block";
    }
    diffUsed += static_cast<size_t>(x);
    extraUsed += static_cast<size_t>(y);
    newPosition += x + y;
    // z counts from the end of the diff run: from 100, x = 20 and z = -50 lead to 70.
    oldPosition += x + z;
  }
  if (newPosition != patch.newSize)
    return "the control entries make a shorter file than the header says";
  if (diffUsed != patch.diff.size() || extraUsed != patch.extra.size()) {
    return "the diff or extra block holds bytes no control entry uses";
  }
  return {};
}

std::string SerializeRawPatch(const RawPatch& patch) {
  std::string out(kPatchMagic);
  AppendPackedInteger(&out, static_cast<int64_t>(patch.control.size()));
  AppendPackedInteger(&out, static_cast<int64_t>(patch.diff.size()));
  AppendPackedInteger(&out, patch.newSize);
  out += patch.control;
  out += patch.diff;
  out += patch.extra;
  return out;
}

}  // namespace makepatch
