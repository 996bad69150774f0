// make-patch against Debian's bsdiff and bspatch: the container it writes inflates to the
// blocks bsdiff made, and those blocks rebuild the new file.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/patch_files.h"
#include "tests/support/test_dirs.h"

namespace {

using testsupport::AsBsdiffOutput;
using testsupport::Binary;
using testsupport::FilePair;
using testsupport::FilePairs;
using testsupport::MakePatchTool;
using testsupport::PackedInteger;
using testsupport::FileBytes;
using testsupport::RunProgram;
using testsupport::RunResult;
using testsupport::WriteFileBytes;
using Blocks = testsupport::PatchBlocks;


// Goes from the highest byte down, shifting what it has: the bytes 10 02 00 00 (hex) give 0x210.
// The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the bytes
// already read. The caller must make sure that four bytes follow `at`.
uint32_t LittleEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The inflated patch of a container, after checking the container's own two lengths.
std::string Inflate(const std::string& container) {
  // The reads at 0 and 4 and the `size() - 8` below need these eight bytes; on a shorter container
  // the subtraction would wrap around. It throws because a gtest ASSERT cannot leave a function
  // that returns a value.
  if (container.size() < 8) throw std::runtime_error("container shorter than its header");
  const uint32_t rawLength = LittleEndian32(container, 0);
  const uint32_t compressedLength = LittleEndian32(container, 4);
  EXPECT_EQ(compressedLength, container.size() - 8);
  std::string raw(rawLength + 1, '\0');  // one byte more shows a stream longer than announced
  // In: the room in `raw`. Out: the bytes written, so a stream one byte too long reports rawLength
  // + 1 and fails the comparison below.
  uLongf inflated = raw.size();
  const int result =
      uncompress(reinterpret_cast<Bytef*>(raw.data()), &inflated,
                 reinterpret_cast<const Bytef*>(container.data() + 8), compressedLength);
  EXPECT_EQ(result, Z_OK);
  EXPECT_EQ(inflated, rawLength);
  raw.resize(inflated);
  return raw;
}

// A bzip2 block that must decompress to exactly `expectedSize` bytes.
std::string Bunzip2(const std::string& compressed, size_t expectedSize) {
  // The spare byte works as in Inflate: a block one byte too long comes back longer than expected
  // and the caller's comparison fails; a still longer one fails here for lack of room. It also
  // gives an empty block a buffer that is not empty.
  std::string bytes(expectedSize + 1, '\0');
  unsigned length = bytes.size();
  EXPECT_EQ(BZ2_bzBuffToBuffDecompress(bytes.data(), &length, const_cast<char*>(compressed.data()),
                                       compressed.size(), 0, 0),
            BZ_OK);
  bytes.resize(length);
  return bytes;
}

TEST(MakePatch, ContainersHoldBsdiffsBlocksAndRebuildTheNewFile) {
  for (const FilePair& pair : FilePairs()) {
    SCOPED_TRACE(pair.name);
    WriteFileBytes("old", pair.oldBytes);
    WriteFileBytes("new", pair.newBytes);
    const RunResult made = RunProgram({MakePatchTool(), "old", "new", "patch"});
    ASSERT_EQ(made.exitStatus, 0) << made.errors;

    const std::string patch = Inflate(FileBytes("patch"));
    const Blocks blocks = testsupport::SplitRawPatch(patch);
    EXPECT_EQ(blocks.newSize, static_cast<int64_t>(pair.newBytes.size()));
    // A bsdiff control entry is three 8-byte integers, so a whole block is a multiple of 24.
    EXPECT_EQ(blocks.control.size() % 24, 0u);
    EXPECT_EQ(testsupport::ApplyReference(pair.oldBytes, blocks), pair.newBytes);

    // Debian's bspatch rebuilds the new file from the same blocks.
    WriteFileBytes("rewrapped", AsBsdiffOutput(blocks));
    ASSERT_EQ(RunProgram({"bspatch", "old", "from-rewrapped", "rewrapped"}).exitStatus, 0);
    EXPECT_EQ(FileBytes("from-rewrapped"), pair.newBytes);

    // Only the comparison with bsdiff's own output is skipped; the rebuild checks above have
    // already run for these pairs.
    if (pair.oldBytes.empty() || pair.newBytes.empty()) continue;  // bsdiff refuses empty files
    ASSERT_EQ(RunProgram({"bsdiff", "old", "new", "reference"}).exitStatus, 0);
    const std::string reference = FileBytes("reference");
    ASSERT_EQ(reference.compare(0, 8, "BSDIFF40"), 0);
    // The bsdiff header is 32 bytes: the magic, then the control length, the diff length and the
    // new size, 8 bytes each.
    const int64_t controlLength = PackedInteger(reference, 8);
    const int64_t diffLength = PackedInteger(reference, 16);
    EXPECT_EQ(PackedInteger(reference, 24), blocks.newSize);
    // The blocks are compared after decompression, so it does not matter how either side
    // compresses them.
    EXPECT_EQ(Bunzip2(reference.substr(32, controlLength), blocks.control.size()), blocks.control);
    EXPECT_EQ(Bunzip2(reference.substr(32 + controlLength, diffLength), blocks.diff.size()),
              blocks.diff);
    // The header gives no length for the extra block; it runs to the end of the file. With a
    // control block of 100 bytes and a diff block of 50 it starts at 32 + 100 + 50 = 182.
    EXPECT_EQ(Bunzip2(reference.substr(32 + controlLength + diffLength), blocks.extra.size()),
              blocks.extra);
    ASSERT_EQ(RunProgram({"bspatch", "old", "from-reference", "reference"}).exitStatus, 0);
    EXPECT_EQ(FileBytes("from-reference"), pair.newBytes);
  }
}

TEST(MakePatch, RejectsBsdiffOutputItCannotUseAndKeepsTheOldPatch) {
  WriteFileBytes("old", Binary(5000, 1));
  WriteFileBytes("new", Binary(6000, 2));
  ASSERT_EQ(RunProgram({"bsdiff", "old", "new", "real"}).exitStatus, 0);
  // The stand-ins below find bsdiff's real output for these files in $REAL.
  setenv("REAL", (testsupport::WorkDir() + "/real").c_str(), 1);

  // Four scripts write a bad patch and one writes nothing. For "lengths past the end" the eight
  // bytes after the magic become 0xFFFFFF, a control length of 16777215, and `tail -c +17` goes on
  // with the real file from offset 16.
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
    WriteFileBytes("fake-bsdiff", std::string("#!/bin/sh\n") + c.script + "\n");
    std::filesystem::permissions("fake-bsdiff", std::filesystem::perms::owner_all);
    // Written anew for each case, so that a case which spoils it cannot affect the next one.
    WriteFileBytes("patch", "the previous patch");

    setenv("MAKE_PATCH_BSDIFF", "./fake-bsdiff", 1);
    const RunResult made = RunProgram({MakePatchTool(), "old", "new", "patch"});
    unsetenv("MAKE_PATCH_BSDIFF");

    EXPECT_EQ(made.exitStatus, 1);
    EXPECT_NE(made.errors.find("make-patch: "), std::string::npos) << made.errors;
    EXPECT_NE(made.errors.find(c.message), std::string::npos) << made.errors;
    EXPECT_EQ(FileBytes("patch"), "the previous patch");
    // A temporary file left in the working directory would show by ".tmp-" in its name.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
  }
  unsetenv("REAL");
}

TEST(MakePatch, ReportsMissingFilesAndWrongUsage) {
  WriteFileBytes("old", "old");
  const RunResult missing = RunProgram({MakePatchTool(), "old", "absent", "patch"});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_NE(missing.errors.find("absent"), std::string::npos) << missing.errors;
  // Holds only if the test starts without a `patch`, a name the other tests here also write.
  EXPECT_FALSE(std::filesystem::exists("patch"));

  // `new` was not written in this test either, yet the status is 2 and not 1: the argument count
  // is judged before the files.
  const RunResult usage = RunProgram({MakePatchTool(), "old", "new"});
  EXPECT_EQ(usage.exitStatus, 2);
  EXPECT_NE(usage.errors.find("usage: make-patch OLD NEW PATCH"), std::string::npos);
}

}  // namespace
