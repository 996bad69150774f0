// make-patch against Debian's bsdiff and bspatch: the container it writes inflates to the
// blocks bsdiff made, and those blocks rebuild the new file.
#include <bzlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_dirs.h"

extern char** environ;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct RunResult {
  int exitStatus = -1;
  std::string errors;
};

// Runs a program with its standard error caught; the exit status, or -1 when it did not exit.
RunResult RunProgram(std::vector<std::string> args) {
  const std::string errorsPath = testsupport::TestDir() + "/stderr.txt";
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
  result.errors = ReadFile(errorsPath);
  return result;
}

std::string MakePatchTool() { return testsupport::BinDir() + "/make-patch"; }

uint32_t LittleEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// bsdiff's integer layout: an 8-byte little-endian magnitude with the sign in the top bit.
int64_t Packed(const std::string& bytes, size_t at) {
  if (at + 8 > bytes.size()) throw std::runtime_error("packed integer past the end");
  int64_t magnitude = 0;
  for (int i = 6; i >= 0; --i)
    magnitude = (magnitude << 8) | static_cast<unsigned char>(bytes[at + i]);
  magnitude |= int64_t{static_cast<unsigned char>(bytes[at + 7]) & 0x7F} << 56;
  return (static_cast<unsigned char>(bytes[at + 7]) & 0x80) ? -magnitude : magnitude;
}

std::string PackedBytes(int64_t value) {
  std::string bytes(8, '\0');
  uint64_t magnitude = value < 0 ? -static_cast<uint64_t>(value) : value;
  for (char& byte : bytes) {
    byte = static_cast<char>(magnitude & 0xFF);
    magnitude >>= 8;
  }
  if (value < 0) bytes[7] = static_cast<char>(bytes[7] | 0x80);
  return bytes;
}

// The inflated patch of a container, after checking the container's own two lengths.
std::string Inflate(const std::string& container) {
  if (container.size() < 8) throw std::runtime_error("container shorter than its header");
  const uint32_t rawLength = LittleEndian32(container, 0);
  const uint32_t compressedLength = LittleEndian32(container, 4);
  EXPECT_EQ(compressedLength, container.size() - 8);
  std::string raw(rawLength + 1, '\0');  // one byte more shows a stream longer than announced
  uLongf inflated = raw.size();
  const int result =
      uncompress(reinterpret_cast<Bytef*>(raw.data()), &inflated,
                 reinterpret_cast<const Bytef*>(container.data() + 8), compressedLength);
  EXPECT_EQ(result, Z_OK);
  EXPECT_EQ(inflated, rawLength);
  raw.resize(inflated);
  return raw;
}

struct Blocks {
  std::string control, diff, extra;
  int64_t newSize = 0;
};

// The blocks of an inflated "BSDIFN40" patch.
Blocks SplitPatch(const std::string& patch) {
  if (patch.size() < 32 || patch.compare(0, 8, "BSDIFN40") != 0)
    throw std::runtime_error("bad header");
  const int64_t controlLength = Packed(patch, 8);
  const int64_t diffLength = Packed(patch, 16);
  if (controlLength < 0 || diffLength < 0 ||
      32 + controlLength + diffLength > static_cast<int64_t>(patch.size())) {
    throw std::runtime_error("bad block lengths");
  }
  return {patch.substr(32, controlLength), patch.substr(32 + controlLength, diffLength),
          patch.substr(32 + controlLength + diffLength), Packed(patch, 24)};
}

// A straightforward bsdiff 4.0 applier over raw blocks, to see the blocks rebuild the file.
std::string ApplyReference(const std::string& old, const Blocks& blocks) {
  std::string made(blocks.newSize, '\0');
  int64_t oldPosition = 0, newPosition = 0;
  size_t control = 0, diff = 0, extra = 0;
  while (newPosition < blocks.newSize) {
    const int64_t x = Packed(blocks.control, control);
    const int64_t y = Packed(blocks.control, control + 8);
    const int64_t z = Packed(blocks.control, control + 16);
    control += 24;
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

std::string Bzip2(const std::string& bytes) {
  std::string compressed(bytes.size() + bytes.size() / 100 + 600, '\0');
  unsigned length = compressed.size();
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(compressed.data(), &length, const_cast<char*>(bytes.data()),
                                     bytes.size(), 9, 0, 0),
            BZ_OK);
  compressed.resize(length);
  return compressed;
}

// A bzip2 block that must decompress to exactly `expectedSize` bytes.
std::string Bunzip2(const std::string& compressed, size_t expectedSize) {
  std::string bytes(expectedSize + 1, '\0');
  unsigned length = bytes.size();
  EXPECT_EQ(BZ2_bzBuffToBuffDecompress(bytes.data(), &length, const_cast<char*>(compressed.data()),
                                       compressed.size(), 0, 0),
            BZ_OK);
  bytes.resize(length);
  return bytes;
}

// The same blocks as bsdiff writes them, for Debian's bspatch.
std::string AsBsdiffOutput(const Blocks& blocks) {
  const std::string control = Bzip2(blocks.control);
  const std::string diff = Bzip2(blocks.diff);
  return "BSDIFF40" + PackedBytes(control.size()) + PackedBytes(diff.size()) +
         PackedBytes(blocks.newSize) + control + diff + Bzip2(blocks.extra);
}

// Deterministic bytes that look like a binary: runs of structure with noise.
std::string Binary(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(i % 64 < 40 ? (i / 64) & 0xFF : seed >> 24);
  }
  return bytes;
}

std::string Text(int lines, int changeEvery) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "line " + std::to_string(i) +
            (changeEvery && i % changeEvery == 0 ? " changed" : " of the text") + "\n";
  }
  return text;
}

struct FilePair {
  const char* name;
  std::string oldBytes;
  std::string newBytes;
};

std::vector<FilePair> FilePairs() {
  const std::string binary = Binary(200000, 7);
  std::string edited = binary;
  for (size_t i = 1000; i < edited.size(); i += 4099)
    edited[i] = static_cast<char>(edited[i] ^ 0x5A);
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

TEST(MakePatch, ContainersHoldBsdiffsBlocksAndRebuildTheNewFile) {
  for (const FilePair& pair : FilePairs()) {
    SCOPED_TRACE(pair.name);
    WriteFile("old", pair.oldBytes);
    WriteFile("new", pair.newBytes);
    const RunResult made = RunProgram({MakePatchTool(), "old", "new", "patch"});
    ASSERT_EQ(made.exitStatus, 0) << made.errors;

    const std::string patch = Inflate(ReadFile("patch"));
    const Blocks blocks = SplitPatch(patch);
    EXPECT_EQ(blocks.newSize, static_cast<int64_t>(pair.newBytes.size()));
    EXPECT_EQ(blocks.control.size() % 24, 0u);
    EXPECT_EQ(ApplyReference(pair.oldBytes, blocks), pair.newBytes);

    // Debian's bspatch rebuilds the new file from the same blocks.
    WriteFile("rewrapped", AsBsdiffOutput(blocks));
    ASSERT_EQ(RunProgram({"bspatch", "old", "from-rewrapped", "rewrapped"}).exitStatus, 0);
    EXPECT_EQ(ReadFile("from-rewrapped"), pair.newBytes);

    if (pair.oldBytes.empty() || pair.newBytes.empty()) continue;  // bsdiff refuses empty files
    ASSERT_EQ(RunProgram({"bsdiff", "old", "new", "reference"}).exitStatus, 0);
    const std::string reference = ReadFile("reference");
    ASSERT_EQ(reference.compare(0, 8, "BSDIFF40"), 0);
    const int64_t controlLength = Packed(reference, 8);
    const int64_t diffLength = Packed(reference, 16);
    EXPECT_EQ(Packed(reference, 24), blocks.newSize);
    EXPECT_EQ(Bunzip2(reference.substr(32, controlLength), blocks.control.size()), blocks.control);
    EXPECT_EQ(Bunzip2(reference.substr(32 + controlLength, diffLength), blocks.diff.size()),
              blocks.diff);
    EXPECT_EQ(Bunzip2(reference.substr(32 + controlLength + diffLength), blocks.extra.size()),
              blocks.extra);
    ASSERT_EQ(RunProgram({"bspatch", "old", "from-reference", "reference"}).exitStatus, 0);
    EXPECT_EQ(ReadFile("from-reference"), pair.newBytes);
  }
}

TEST(MakePatch, RejectsBsdiffOutputItCannotUseAndKeepsTheOldPatch) {
  WriteFile("old", Binary(5000, 1));
  WriteFile("new", Binary(6000, 2));
  ASSERT_EQ(RunProgram({"bsdiff", "old", "new", "real"}).exitStatus, 0);
  // The stand-ins below find bsdiff's real output for these files in $REAL.
  setenv("REAL", (testsupport::WorkDir() + "/real").c_str(), 1);

  struct Case {
    const char* name;
    const char* script;  // a stand-in for bsdiff; $3 is the output it must write
    const char* message;
  } cases[] = {
      {"not a patch", "printf 'not a patch at all, just text' > \"$3\"", "not a bsdiff 4.0 patch"},
      {"cut short", "head -c $(( $(wc -c < \"$REAL\") - 20 )) \"$REAL\" > \"$3\"", "cut short"},
      {"stray bytes", "cat \"$REAL\" > \"$3\"; printf junk >> \"$3\"", "stray bytes"},
      {"lengths past the end",
       "{ printf 'BSDIFF40\\377\\377\\377\\0\\0\\0\\0\\0'; tail -c +17 \"$REAL\"; } > \"$3\"",
       "do not fit"},
      {"no output", "exit 3", "exit status 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("fake-bsdiff", std::string("#!/bin/sh\n") + c.script + "\n");
    std::filesystem::permissions("fake-bsdiff", std::filesystem::perms::owner_all);
    WriteFile("patch", "the previous patch");

    setenv("MAKE_PATCH_BSDIFF", "./fake-bsdiff", 1);
    const RunResult made = RunProgram({MakePatchTool(), "old", "new", "patch"});
    unsetenv("MAKE_PATCH_BSDIFF");

    EXPECT_EQ(made.exitStatus, 1);
    EXPECT_NE(made.errors.find("make-patch: "), std::string::npos) << made.errors;
    EXPECT_NE(made.errors.find(c.message), std::string::npos) << made.errors;
    EXPECT_EQ(ReadFile("patch"), "the previous patch");
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
  }
  unsetenv("REAL");
}

TEST(MakePatch, ReportsMissingFilesAndWrongUsage) {
  WriteFile("old", "old");
  const RunResult missing = RunProgram({MakePatchTool(), "old", "absent", "patch"});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_NE(missing.errors.find("absent"), std::string::npos) << missing.errors;
  EXPECT_FALSE(std::filesystem::exists("patch"));

  const RunResult usage = RunProgram({MakePatchTool(), "old", "new"});
  EXPECT_EQ(usage.exitStatus, 2);
  EXPECT_NE(usage.errors.find("usage: make-patch OLD NEW PATCH"), std::string::npos);
}

}  // namespace
