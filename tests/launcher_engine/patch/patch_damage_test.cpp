// Damaged and hostile patches: both appliers refuse them with the codes that say what is wrong,
// never read or write outside their blocks and files, and leave every file as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/file_handle.h"
#include "launcher/patch/patch_in_memory.h"
#include "launcher/patch/patch_streaming.h"
#include "launcher/patch/pending_new_file.h"
#include "tests/launcher_engine/patch_test_files.h"
#include "tests/support/patch_files.h"

namespace {

using patchtest::Container;
using patchtest::Md5Text;
using patchtest::WorkFileLeft;
using testsupport::PackedIntegerBytes;
using testsupport::FileBytes;
using testsupport::WriteFileBytes;

// The head is 32 bytes: the magic at 0, the control length at 8, the diff length at 16 and the new
// size at 24. The values are written as given, so a caller can make them disagree with the blocks
// that follow.
std::string Header(int64_t controlLength, int64_t diffLength, int64_t newSize) {
  return "BSDIFN40" + PackedIntegerBytes(controlLength) + PackedIntegerBytes(diffLength) +
         PackedIntegerBytes(newSize);
}

// One entry of the control block, 24 bytes long: x bytes come from the diff block added to old
// bytes, y bytes are copied from the extra block, and z then moves the old position, backwards
// when negative.
std::string Entry(int64_t x, int64_t y, int64_t z) {
  return PackedIntegerBytes(x) + PackedIntegerBytes(y) + PackedIntegerBytes(z);
}

struct Outcome {
  int32_t inMemory = 0;
  int32_t streaming = 0;
  int32_t detail = 0;
};

// Applies the patch container in "patch" to "old" with both appliers.
Outcome ApplyBoth(const std::string& md5) {
  Outcome outcome;
  outcome.inMemory = PatchFileInMemory("old", "made-in-memory", "patch", md5);
  outcome.streaming = PatchFileStreaming(L"old", L"made-streaming", L"patch", md5, outcome.detail);
  return outcome;
}

// The in-memory applier has one code, -1, for all the cases, so the table lists what the streaming
// one says: -2 for the head, -8 and -9 for a control or diff block past the end, -6 for the new
// size and -12 for a bad entry, whose reason is the detail.
TEST(DamagedPatch, HostilePatchesAreRefusedWithWhatIsWrong) {
  const std::string old = testsupport::Binary(4000, 21);
  const std::string ten(10, '\1');
  const std::string thirty(30, '\2');
  const int64_t largest = INT64_MAX;
  // In "y past the extra block" 22 bytes follow the entry. The diff length of 15 leaves 7 of them
  // for the extra block; x + y = 20 still fits the new size, but y = 10 does not fit into 7 bytes,
  // hence the detail -5.
  const struct {
    const char* name;
    std::string raw;
    int32_t streaming;
    int32_t detail;
  } cases[] = {
      {"shorter than the header", "BSDIFN40" + std::string(10, '\0'), -2, 0},
      {"wrong magic", "BSDIFF40" + Header(24, 10, 10).substr(8) + Entry(10, 0, 0) + ten, -2, 0},
      {"negative control length", Header(-24, 10, 10) + Entry(10, 0, 0) + ten, -2, 0},
      {"negative diff length", Header(24, -10, 10) + Entry(10, 0, 0) + ten, -2, 0},
      {"negative new size", Header(24, 10, -10) + Entry(10, 0, 0) + ten, -2, 0},
      // bsdiff reads all 63 bits: this is 2^31, not a negative number, and lies past the end.
      {"control length 00 00 00 80", "BSDIFN40" + std::string("\0\0\0\x80\0\0\0\0", 8) +
                                         PackedIntegerBytes(10) + PackedIntegerBytes(10) +
                                         Entry(10, 0, 0) + ten,
       -8, 0},
      {"control block past the end", Header(1000, 10, 10) + Entry(10, 0, 0) + ten, -8, 0},
      {"control length the largest", Header(largest, 10, 10) + Entry(10, 0, 0) + ten, -8, 0},
      {"diff block past the end", Header(24, 1000, 10) + Entry(10, 0, 0) + ten, -9, 0},
      {"diff length the largest", Header(24, largest, 10) + Entry(10, 0, 0) + ten, -9, 0},
      {"new size past the blocks", Header(24, 10, int64_t{1} << 40) + Entry(10, 0, 0) + ten, -6,
       0},
      {"new size the largest", Header(24, 10, largest) + Entry(10, 0, 0) + ten, -6, 0},
      {"control block ends inside an entry", Header(16, 10, 10) + Entry(10, 0, 0).substr(0, 16) +
                                                 ten,
       -12, -1},
      {"entries run out before the new file is made", Header(24, 30, 30) + Entry(10, 0, 0) + thirty,
       -12, -1},
      {"x negative", Header(24, 10, 10) + Entry(-5, 0, 0) + ten, -12, -2},
      {"y negative", Header(24, 10, 10) + Entry(0, -5, 0) + ten, -12, -2},
      {"x past the new file", Header(24, 30, 10) + Entry(20, 0, 0) + thirty, -12, -2},
      {"x the largest", Header(24, 10, 10) + Entry(largest, 0, 0) + ten, -12, -2},
      {"x past the diff block", Header(24, 10, 30) + Entry(20, 10, 0) + ten + std::string(20, 'e'),
       -12, -3},
      {"x + y past the new file", Header(24, 10, 15) + Entry(10, 10, 0) + ten + ten, -12, -4},
      {"y the largest", Header(24, 10, 15) + Entry(10, largest, 0) + ten + ten, -12, -4},
      {"y past the extra block", Header(24, 15, 20) + Entry(10, 10, 0) + ten + "fifteen" + "extra",
       -12, -5},
      {"old position leaves the 64-bit range",
       Header(48, 10, 10) + Entry(1, 0, largest) + Entry(9, 0, largest) + ten, -12, -2},
      {"old position far before the start, then a run",
       Header(48, 10, 10) + Entry(1, 0, -largest) + Entry(9, 0, -largest) + ten, -12, -2},
  };
  // Written once and not again in the loop, so the comparison at the end covers what either
  // applier did to it in every case.
  WriteFileBytes("old", old);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes("patch", Container(c.raw));
    const Outcome outcome = ApplyBoth("");
    EXPECT_EQ(outcome.inMemory, -1);
    EXPECT_EQ(outcome.streaming, c.streaming);
    EXPECT_EQ(outcome.detail, c.detail);
    EXPECT_FALSE(std::filesystem::exists("made-in-memory"));
    EXPECT_FALSE(std::filesystem::exists("made-streaming"));
    EXPECT_FALSE(WorkFileLeft());
  }
  EXPECT_EQ(FileBytes("old"), old);
}

// Bits flipped anywhere in a real patch, and the patch cut anywhere: a patch that still applies
// makes the same file with both appliers, and with the digest check only the right file takes
// the new path.
TEST(DamagedPatch, FlippedAndCutRealPatchesNeverGiveAWrongFile) {
  const std::string old = testsupport::Binary(60000, 22);
  // The 1000 old bytes at 20000 give way to 3000 new ones, which makes the new file 62000 bytes
  // long.
  std::string wanted = old.substr(0, 20000) + testsupport::Binary(3000, 23) + old.substr(21000);
  // Single changed bytes inside the copied runs give the diff block something other than zeros to
  // carry.
  for (size_t i = 500; i < wanted.size(); i += 1013) wanted[i] = static_cast<char>(~wanted[i]);
  const std::string container = patchtest::MakeRealPatch(old, wanted);
  const std::string raw = patchtest::RawPatchOf(container);
  const size_t controlEnd = 32 + testsupport::PackedInteger(raw, 8);

  std::vector<std::string> damaged;
  // Every byte of the head and the control block gets a flipped bit, since those steer the
  // appliers; the rest is sampled. The damaged raw patch is compressed afresh, so it inflates
  // without error and the damage reaches the appliers' own checks.
  for (size_t at = 0; at < raw.size(); at += at < controlEnd ? 1 : 211) {
    std::string flipped = raw;
    flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
    damaged.push_back(Container(flipped));
  }
  for (size_t length = 0; length < raw.size(); length += length < controlEnd ? 7 : 1499) {
    damaged.push_back(Container(raw.substr(0, length)));
  }
  for (size_t length = 0; length < container.size(); length += 331) {
    damaged.push_back(container.substr(0, length));
  }

  const std::string md5 = Md5Text(wanted);
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE("damaged patch " + std::to_string(i));
    WriteFileBytes("patch", damaged[i]);
    // A file left by the run before would hide whether this run made one.
    std::filesystem::remove("made-in-memory");
    std::filesystem::remove("made-streaming");
    const Outcome unchecked = ApplyBoth("");
    EXPECT_EQ(unchecked.inMemory == 0, unchecked.streaming == 0);
    if (unchecked.inMemory == 0 && unchecked.streaming == 0) {
      EXPECT_EQ(FileBytes("made-in-memory"), FileBytes("made-streaming"));
    }
    std::filesystem::remove("made-in-memory");
    std::filesystem::remove("made-streaming");
    const Outcome checked = ApplyBoth(md5);
    // A result of 0 must mean the wanted bytes at the new path; any other result must mean that
    // nothing is there.
    for (auto [result, path] : {std::pair{checked.inMemory, "made-in-memory"},
                                std::pair{checked.streaming, "made-streaming"}}) {
      if (result == 0) {
        EXPECT_EQ(FileBytes(path), wanted) << path;
      } else {
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
      }
    }
    EXPECT_FALSE(WorkFileLeft());
  }
  EXPECT_EQ(FileBytes("old"), old);
}

// The size the caller passes must equal the one in the head: 11 against 10 is refused with -6. The
// same pending file is then used with 10, so the refused call must leave nothing in it.
TEST(DamagedPatch, TheStreamingApplierTakesOnlyTheHeadersNewSize) {
  const std::string raw = Header(24, 10, 10) + Entry(10, 0, 0) + std::string(10, '\1');
  WriteFileBytes("old", "old");
  FileHandle old(CreateFileW(L"old", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(old.valid());
  PendingNewFile made(L"made", "");
  ASSERT_TRUE(made.Create());
  const auto* patch = reinterpret_cast<const uint8_t*>(raw.data());
  // Starts at 1 so that the 0 expected below must have been written by the call.
  int32_t detail = 1;
  EXPECT_EQ(ApplyPatchStreaming(old.get(), 3, made, 11, patch, raw.size(), detail), -6);
  EXPECT_EQ(detail, 0);
  EXPECT_EQ(ApplyPatchStreaming(old.get(), 3, made, 10, patch, raw.size(), detail), 0);
  EXPECT_EQ(made.Place(), PendingNewFile::Placement::kPlaced);
  // The diff bytes are all 1: 'o', 'l' and 'd' become 0x70, 0x6d and 0x65, and the seven positions
  // past the end of the 3-byte old file count as 0 and give 1.
  EXPECT_EQ(FileBytes("made"), "\x70\x6d\x65\1\1\1\1\1\1\1");
}

}  // namespace
