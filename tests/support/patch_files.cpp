/*
 * Makes test files, runs programs on them, and takes bsdiff patches apart and together again.
 * SplitRawPatch turns an uncompressed patch into blocks a test can change; from there JoinRawPatch
 * writes them back raw, ApplyReference applies them in memory, and AsBsdiffOutput compresses them
 * for bspatch. All four share one packed integer layout.
 */
#include "tests/support/patch_files.h"

#include <bzlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/test_dirs.h"

extern char** environ;

namespace testsupport {
namespace {

std::string Bzip2(const std::string& bytes) {
  // bzip2 asks for room for the input plus 1% plus 600 bytes, as incompressible data grows: 1000
  // bytes get 1610. `length` goes in as that room and comes out as the size used.
  std::string compressed(bytes.size() + bytes.size() / 100 + 600, '\0');
  unsigned length = compressed.size();
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(compressed.data(), &length, const_cast<char*>(bytes.data()),
                                     bytes.size(), 9, 0, 0),
            BZ_OK);
  compressed.resize(length);
  return compressed;
}

}  // namespace

// argv points into `args`, which is why it is taken by value. exitStatus stays -1 when the spawn
// fails or a signal ends the child; the errors are read only after the wait.
RunResult RunProgram(std::vector<std::string> args) {
  const std::string errorsPath = TestDir() + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  RunResult result;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.errors = FileBytes(errorsPath);
  return result;
}

std::string MakePatchTool() { return BinDir() + "/make-patch"; }

// The low 7 bits of the last byte top the magnitude and its high bit is the sign: 2C 01 and six
// zeros give 300, and with 80 as the last byte -300. Throws when fewer than 8 bytes remain.
int64_t PackedInteger(const std::string& bytes, size_t at) {
  if (at + 8 > bytes.size()) throw std::runtime_error("packed integer past the end");
  int64_t magnitude = 0;
  for (int i = 6; i >= 0; --i)
    magnitude = (magnitude << 8) | static_cast<unsigned char>(bytes[at + i]);
  magnitude |= int64_t{static_cast<unsigned char>(bytes[at + 7]) & 0x7F} << 56;
  return (static_cast<unsigned char>(bytes[at + 7]) & 0x80) ? -magnitude : magnitude;
}

std::string PackedIntegerBytes(int64_t value) {
  std::string bytes(8, '\0');
  // Negated as unsigned, because negating the smallest int64_t would overflow.
  uint64_t magnitude = value < 0 ? -static_cast<uint64_t>(value) : value;
  for (char& byte : bytes) {
    byte = static_cast<char>(magnitude & 0xFF);
    magnitude >>= 8;
  }
  if (value < 0) bytes[7] = static_cast<char>(bytes[7] | 0x80);
  return bytes;
}

PatchBlocks SplitRawPatch(const std::string& patch) {
  if (patch.size() < 32 || patch.compare(0, 8, "BSDIFN40") != 0)
    throw std::runtime_error("bad header");
  const int64_t controlLength = PackedInteger(patch, 8);
  const int64_t diffLength = PackedInteger(patch, 16);
  if (controlLength < 0 || diffLength < 0 ||
      32 + controlLength + diffLength > static_cast<int64_t>(patch.size())) {
    throw std::runtime_error("bad block lengths");
  }
  // The header holds no length for extra, which gets the rest: in 100 bytes with control 24 and
  // diff 30, it is the last 14.
  return {patch.substr(32, controlLength), patch.substr(32 + controlLength, diffLength),
          patch.substr(32 + controlLength + diffLength), PackedInteger(patch, 24)};
}

std::string JoinRawPatch(const PatchBlocks& blocks) {
  return "BSDIFN40" + PackedIntegerBytes(blocks.control.size()) +
         PackedIntegerBytes(blocks.diff.size()) + PackedIntegerBytes(blocks.newSize) +
         blocks.control + blocks.diff + blocks.extra;
}

std::string ApplyReference(const std::string& old, const PatchBlocks& blocks) {
  std::string made(blocks.newSize, '\0');
  int64_t oldPosition = 0, newPosition = 0;
  size_t control = 0, diff = 0, extra = 0;
  while (newPosition < blocks.newSize) {
    // An entry adds x diff bytes to old bytes, copies y extra bytes, then skips z in the old file.
    // With 3, 2, 4 from the start, five new bytes are made and the old position becomes 7; a
    // negative z moves it back.
    const int64_t x = PackedInteger(blocks.control, control);
    const int64_t y = PackedInteger(blocks.control, control + 8);
    const int64_t z = PackedInteger(blocks.control, control + 16);
    control += 24;
    // Checked before any byte of the entry is written. Entries that make nothing still use up
    // control, so the loop ends when PackedInteger throws.
    if (x < 0 || y < 0 || newPosition + x + y > blocks.newSize || diff + x > blocks.diff.size() ||
        extra + y > blocks.extra.size()) {
      throw std::runtime_error("control entry out of range");
    }
    for (int64_t i = 0; i < x; ++i) {
      const int64_t from = oldPosition + i;
      const char oldByte = from >= 0 && from < static_cast<int64_t>(old.size()) ? old[from] : 0;
      made[newPosition + i] = static_cast<char>(blocks.diff[diff + i] + oldByte);
    }
    made.replace(newPosition + x, y, blocks.extra, extra, y);
    diff += x;
    extra += y;
    newPosition += x + y;
    oldPosition += x + z;
  }
  return made;
}

std::string AsBsdiffOutput(const PatchBlocks& blocks) {
  const std::string control = Bzip2(blocks.control);
  const std::string diff = Bzip2(blocks.diff);
  return "BSDIFF40" + PackedIntegerBytes(control.size()) + PackedIntegerBytes(diff.size()) +
         PackedIntegerBytes(blocks.newSize) + control + diff + Bzip2(blocks.extra);
}

std::string Binary(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Each 64-byte block has 40 bytes of its number's low byte, then 24 of noise, taken from the
    // generator's top byte because its low bits repeat quickly.
    bytes[i] = static_cast<char>(i % 64 < 40 ? (i / 64) & 0xFF : seed >> 24);
  }
  return bytes;
}

std::string Text(int lines, int changeEvery) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    // A changeEvery of 0 changes no line and is tested first, or the modulo would divide by zero.
    text += "line " + std::to_string(i) +
            (changeEvery && i % changeEvery == 0 ? " changed" : " of the text") + "\n";
  }
  return text;
}

std::vector<FilePair> FilePairs() {
  const std::string binary = Binary(200000, 7);
  std::string edited = binary;
  for (size_t i = 1000; i < edited.size(); i += 4099)
    edited[i] = static_cast<char>(edited[i] ^ 0x5A);
  // The block comes from the unedited bytes and replaces as many, so the size stays 200000.
  edited.replace(50000, 8000, binary.substr(120000, 8000));  // a moved block
  return {
      {"text", Text(2000, 0), Text(2100, 37)},
      {"binary", binary, edited},
      {"grown", binary,
       binary.substr(0, 90000) + Binary(30000, 99) + binary.substr(90000) + "tail"},
      {"shrunk", binary, binary.substr(0, 40000) + binary.substr(150000)},
      {"identical", binary, binary},
      {"empty old", "", Text(50, 0)},
      {"empty new", Text(50, 0), ""},
      {"both empty", "", ""},
  };
}

}  // namespace testsupport
