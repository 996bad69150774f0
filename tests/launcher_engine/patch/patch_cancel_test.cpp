// Cancelling a streaming apply: the applier stops at the chunk boundary where it first finds
// `CancelRequested` set, and every file stays as it was. The cancel is set from the boundary
// hook, so where it lands never depends on timing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/patch/cancel_requested.h"
#include "launcher/patch/patch_streaming.h"
#include "tests/launcher_engine/patch_test_files.h"
#include "tests/support/patch_files.h"

namespace {

using patchtest::Md5Text;
using testsupport::FileBytes;

constexpr int64_t kChunk = 64 << 10;

class StreamingCancel : public testing::Test {
 protected:
  void SetUp() override {
    old_ = testsupport::Binary(1 << 20, 31);
    wanted_ = old_.substr(0, 300000) + testsupport::Binary(50000, 32) + old_.substr(300000);
    patchtest::MakeRealPatch(old_, wanted_);
  }
  void TearDown() override {
    SetStreamingPatchHooksForTesting({});
    CancelRequested = false;
  }

  // Applies "patch" to `oldPath` into `newPath`, cancelling at the given chunk boundary (never
  // when it is 0). The bytes written at each boundary the applier reached.
  std::vector<int64_t> ApplyCancellingAt(int boundary, const std::string& oldPath,
                                         const std::string& newPath, int32_t& result,
                                         int32_t& detail) {
    std::vector<int64_t> reached;
    SetStreamingPatchHooksForTesting({kChunk, [&](int64_t written) {
                                        reached.push_back(written);
                                        if (static_cast<int>(reached.size()) == boundary) {
                                          CancelRequested = true;
                                        }
                                      }});
    result = PatchFileStreaming(oldPath, newPath, "patch", Md5Text(wanted_), detail);
    return reached;
  }

  std::string old_;
  std::string wanted_;
};

TEST_F(StreamingCancel, StopsAtTheBoundaryWhereItFindsTheFlagAndKeepsEveryFile) {
  int32_t result = 0;
  int32_t detail = 0;
  const int boundaries = static_cast<int>(ApplyCancellingAt(0, "old", "made", result, detail).size());
  ASSERT_EQ(result, 0);
  ASSERT_EQ(FileBytes("made"), wanted_);
  ASSERT_EQ(boundaries, static_cast<int>(wanted_.size() / kChunk));
  std::filesystem::remove("made");

  for (int boundary : {1, boundaries / 2, boundaries}) {
    SCOPED_TRACE("cancel at boundary " + std::to_string(boundary));
    CancelRequested = false;
    const std::vector<int64_t> reached = ApplyCancellingAt(boundary, "old", "made", result, detail);
    EXPECT_EQ(result, -12);
    EXPECT_TRUE(detail == -3 || detail == -5) << detail;
    ASSERT_EQ(static_cast<int>(reached.size()), boundary);  // not one chunk further
    EXPECT_EQ(reached.back(), boundary * kChunk);
    EXPECT_FALSE(std::filesystem::exists("made"));
    EXPECT_FALSE(patchtest::WorkFileLeft());
    EXPECT_EQ(FileBytes("old"), old_);
  }
}

TEST_F(StreamingCancel, ACancelledApplyInPlaceLeavesTheOldFile) {
  int32_t result = 0;
  int32_t detail = 0;
  ApplyCancellingAt(3, "old", "old", result, detail);
  EXPECT_EQ(result, -12);
  EXPECT_EQ(FileBytes("old"), old_);
  EXPECT_FALSE(patchtest::WorkFileLeft());
}

TEST_F(StreamingCancel, AFlagSetBeforehandStopsAfterTheFirstEntryOrChunk) {
  CancelRequested = true;
  int32_t result = 0;
  int32_t detail = 0;
  const std::vector<int64_t> reached = ApplyCancellingAt(0, "old", "made", result, detail);
  EXPECT_EQ(result, -12);
  EXPECT_LE(reached.size(), 1u);
  EXPECT_TRUE(reached.empty() ? detail == -6 : detail == -3 || detail == -5) << detail;
  EXPECT_FALSE(std::filesystem::exists("made"));
}

}  // namespace
