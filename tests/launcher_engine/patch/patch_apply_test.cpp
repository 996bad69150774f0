// Both appliers on real patches from make-patch (Debian's bsdiff): the new file comes out byte
// for byte as Debian's bspatch makes it, in every path form and chunk size, and takes its path
// only when it is complete and has the digest it must have.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "launcher/patch/cancel_requested.h"
#include "launcher/patch/patch_in_memory.h"
#include "launcher/update/patch_names.h"
#include "launcher/patch/patch_streaming.h"
#include "tests/launcher_engine/patch_test_files.h"
#include "tests/support/patch_files.h"

namespace {

using patchtest::Md5Text;
using patchtest::WorkFileLeft;
using testsupport::FileBytes;
using testsupport::RunProgram;
using testsupport::WriteFileBytes;

class PatchApply : public testing::Test {
 protected:
  void TearDown() override { SetStreamingPatchHooksForTesting({}); }

  // Runs every applier form on "old" and "patch"; each must make exactly `expected`.
  void ExpectEveryFormMakes(const std::string& expected, const std::string& md5) {
    EXPECT_EQ(PatchFileInMemory("old", "made", "patch", md5), 0);
    EXPECT_EQ(FileBytes("made"), expected);
    EXPECT_EQ(PatchFileInMemory(L"old", L"made-wide", L"patch", md5), 0);
    EXPECT_EQ(FileBytes("made-wide"), expected);
    for (int64_t chunk : {kLargestPatchChunkBytes, kPatchChunkBytes, int64_t{4093}, int64_t{61}}) {
      SCOPED_TRACE("chunk " + std::to_string(chunk));
      SetStreamingPatchHooksForTesting({chunk, nullptr});
      int32_t detail = 1;
      EXPECT_EQ(PatchFileStreaming("old", "streamed", "patch", md5, detail), 0);
      EXPECT_EQ(detail, 0);
      EXPECT_EQ(FileBytes("streamed"), expected);
      detail = 1;
      EXPECT_EQ(PatchFileStreaming(L"old", L"streamed-wide", L"patch", md5, detail), 0);
      EXPECT_EQ(detail, 0);
      EXPECT_EQ(FileBytes("streamed-wide"), expected);
    }
    EXPECT_FALSE(WorkFileLeft());
  }
};

TEST_F(PatchApply, RealPairsComeOutAsBspatchMakesThem) {
  for (const testsupport::FilePair& pair : testsupport::FilePairs()) {
    SCOPED_TRACE(pair.name);
    patchtest::MakeRealPatch(pair.oldBytes, pair.newBytes);
    std::string reference = pair.newBytes;
    if (!pair.oldBytes.empty() && !pair.newBytes.empty()) {  // bsdiff refuses empty files
      ASSERT_EQ(RunProgram({"bsdiff", "old", "new", "bsdiff-output"}).exitStatus, 0);
      ASSERT_EQ(RunProgram({"bspatch", "old", "from-bspatch", "bsdiff-output"}).exitStatus, 0);
      reference = FileBytes("from-bspatch");
      EXPECT_EQ(reference, pair.newBytes);
    }
    ExpectEveryFormMakes(reference, Md5Text(pair.newBytes));
    ExpectEveryFormMakes(reference, "");
    EXPECT_EQ(FileBytes("old"), pair.oldBytes);
  }
}

// Blocks made by hand, for entries bsdiff never writes: old ranges partly or wholly outside
// the old file.
class HandMadeBlocks {
 public:
  void Entry(int64_t x, int64_t y, int64_t z) {
    blocks_.control += testsupport::PackedIntegerBytes(x) + testsupport::PackedIntegerBytes(y) +
                       testsupport::PackedIntegerBytes(z);
    blocks_.diff += testsupport::Binary(x, static_cast<uint32_t>(blocks_.diff.size()));
    blocks_.extra += testsupport::Binary(y, static_cast<uint32_t>(blocks_.extra.size()) + 5);
    blocks_.newSize += x + y;
  }
  const testsupport::PatchBlocks& blocks() const { return blocks_; }

 private:
  testsupport::PatchBlocks blocks_;
};

TEST_F(PatchApply, OldRangesPastTheEndAddZeroAsBspatchDoes) {
  const std::string old = testsupport::Binary(3000, 11);
  HandMadeBlocks made;
  made.Entry(1000, 7, 1500);  // to old position 2500
  made.Entry(1000, 0, -200);  // runs 500 bytes past the end, then back to 3300
  made.Entry(50, 3, 5000);    // wholly past the end
  made.Entry(0, 9, -8350);    // extra bytes only, back to the start
  made.Entry(600, 0, 0);
  WriteFileBytes("old", old);
  WriteFileBytes("patch", patchtest::Container(testsupport::JoinRawPatch(made.blocks())));
  WriteFileBytes("bsdiff-output", testsupport::AsBsdiffOutput(made.blocks()));
  ASSERT_EQ(RunProgram({"bspatch", "old", "from-bspatch", "bsdiff-output"}).exitStatus, 0);
  const std::string reference = FileBytes("from-bspatch");
  ASSERT_EQ(reference, testsupport::ApplyReference(old, made.blocks()));

  ExpectEveryFormMakes(reference, Md5Text(reference));
}

// bsdiff 4.0 adds 0 for old bytes before the file as well. Debian's bspatch is no reference
// here: it reads the memory before its copy of the old file.
TEST_F(PatchApply, OldRangesBeforeTheStartAddZero) {
  const std::string old = testsupport::Binary(3000, 12);
  HandMadeBlocks made;
  made.Entry(100, 0, -600);   // to old position -500
  made.Entry(800, 7, -2000);  // starts 500 bytes before the file, then to -1700
  made.Entry(400, 0, 1300);   // wholly before the start, then to 0
  made.Entry(300, 2, 0);
  WriteFileBytes("old", old);
  WriteFileBytes("patch", patchtest::Container(testsupport::JoinRawPatch(made.blocks())));
  const std::string reference = testsupport::ApplyReference(old, made.blocks());
  // The run from -500 begins with its diff bytes alone.
  ASSERT_EQ(reference.substr(100, 500), made.blocks().diff.substr(100, 500));

  ExpectEveryFormMakes(reference, Md5Text(reference));
}

TEST_F(PatchApply, PatchingInPlaceReplacesTheOldFileOnlyWhenDone) {
  const std::string old = testsupport::Binary(70000, 3);
  const std::string made = old.substr(0, 30000) + "inserted" + old.substr(31000);
  patchtest::MakeRealPatch(old, made);

  EXPECT_EQ(PatchFileInMemory("old", "old", "patch", Md5Text(made)), 0);
  EXPECT_EQ(FileBytes("old"), made);

  WriteFileBytes("old", old);
  int32_t detail = 0;
  EXPECT_EQ(PatchFileStreaming(L"old", L"old", L"patch", Md5Text(made), detail), 0);
  EXPECT_EQ(FileBytes("old"), made);
  EXPECT_FALSE(WorkFileLeft());
}

TEST_F(PatchApply, AWrongDigestLeavesTheFileAtTheNewPathAsItWas) {
  const std::string old = testsupport::Binary(20000, 4);
  patchtest::MakeRealPatch(old, old + "more");
  WriteFileBytes("made", "from an earlier run");
  const std::string otherDigest = Md5Text("something else");

  EXPECT_EQ(PatchFileInMemory("old", "made", "patch", otherDigest), -1);
  EXPECT_EQ(FileBytes("made"), "from an earlier run");

  int32_t detail = 0;
  EXPECT_EQ(PatchFileStreaming("old", "made", "patch", otherDigest, detail), -13);
  EXPECT_EQ(FileBytes("made"), "from an earlier run");
  // Upper-case digest text is not the digest text.
  std::string upper = Md5Text(old + "more");
  for (char& c : upper) c = static_cast<char>(toupper(c));
  EXPECT_EQ(PatchFileStreaming("old", "made", "patch", upper, detail), -13);
  EXPECT_EQ(FileBytes("old"), old);
  EXPECT_FALSE(WorkFileLeft());
}

TEST_F(PatchApply, MissingFilesAreReportedBeforeAnythingIsWritten) {
  patchtest::MakeRealPatch("old bytes", "new bytes");
  int32_t detail = 0;
  EXPECT_EQ(PatchFileStreaming("old", "made", "absent.patch", "", detail), -1);
  EXPECT_EQ(detail, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(PatchFileStreaming("absent", "made", "patch", "", detail), -3);
  EXPECT_EQ(detail, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(PatchFileStreaming("old", "no-such-folder\\made", "patch", "", detail), -4);
  EXPECT_EQ(PatchFileInMemory("old", "made", "absent.patch", ""), -1);
  EXPECT_EQ(PatchFileInMemory("absent", "made", "patch", ""), -1);
  EXPECT_EQ(PatchFileInMemory("old", "no-such-folder\\made", "patch", ""), -1);
  EXPECT_FALSE(std::filesystem::exists("made"));
  EXPECT_FALSE(WorkFileLeft());
}

TEST_F(PatchApply, TheHeadersNewSizeMustBeTheCallers) {
  const std::string old = "old file";
  const std::string raw = patchtest::RawPatchOf(patchtest::MakeRealPatch(old, "a new file"));
  const auto* patch = reinterpret_cast<const uint8_t*>(raw.data());
  const auto* oldBytes = reinterpret_cast<const uint8_t*>(old.data());
  uint8_t made[16] = {};
  EXPECT_EQ(ApplyPatchInMemory(oldBytes, 8, made, 10, patch, raw.size()), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(made), 10), "a new file");
  EXPECT_EQ(ApplyPatchInMemory(oldBytes, 8, made, 11, patch, raw.size()), -1);
}

TEST(PatchNames, ThePatchOfAFileCarriesTheSuffixInUse) {
  EXPECT_EQ(PatchFilePath(std::string("update\\ZEPH.exe")), "update\\ZEPH.exe.patch");
  PatchNameUsesDiffSuffix = true;
  EXPECT_EQ(PatchFilePath(std::string("update\\ZEPH.exe")), "update\\ZEPH.exe.qgdiff");
  EXPECT_EQ(PatchFilePath(std::wstring(L"update\\data.pak")), L"update\\data.pak.qgdiff");
  PatchNameUsesDiffSuffix = false;
  EXPECT_EQ(PatchFilePath(std::wstring(L"update\\data.pak")), L"update\\data.pak.patch");
}

}  // namespace
