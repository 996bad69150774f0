// Cutting files into segments, checking recorded segments against that layout, and joining
// mirror URLs.
#include "launcher/download/segment_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/download/join_url.h"

namespace {

// Pins down the arithmetic that cuts a file into segments, the check of a recorded segment against
// that cut, and the joining of a mirror base with a path. A segment is an index with its first and
// last byte, both inclusive, so neighbours meet without sharing a byte. Tables of cases run
// through one loop, with a trace that names the failing row.
constexpr int64_t kMiB = int64_t{1} << 20;

TEST(SegmentLayout, FilesAreCutIntoSegmentsOfTheSegmentSize) {
  struct Case {
    int64_t size;
    std::vector<SegmentInfo> segments;
  };
  // The sizes sit on the edges: one byte over 32 MiB opens a second segment whose begin and end
  // are the same byte.
  const Case cases[] = {
      {1, {{0, 0, 0}}},
      {32 * kMiB, {{0, 0, 32 * kMiB - 1}}},
      {32 * kMiB + 1, {{0, 0, 32 * kMiB - 1}, {1, 32 * kMiB, 32 * kMiB}}},
      {96 * kMiB, {{0, 0, 32 * kMiB - 1}, {1, 32 * kMiB, 64 * kMiB - 1}, {2, 64 * kMiB, 96 * kMiB - 1}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.size);
    EXPECT_EQ(SplitIntoSegments(test.size, kSegmentSize), test.segments);
  }
}

TEST(SegmentLayout, FilesBeyondFourGibibytesKeepTheirOffsets) {
  // 5 GiB holds 160 full segments of 32 MiB, so the 3 extra bytes form segment 160, at offsets no
  // 32-bit integer can hold.
  const int64_t size = 5 * 1024 * kMiB + 3;
  const std::vector<SegmentInfo> segments = SplitIntoSegments(size, kSegmentSize);
  ASSERT_EQ(segments.size(), 161u);
  EXPECT_EQ(segments.back(), (SegmentInfo{160, 160 * 32 * kMiB, size - 1}));
  EXPECT_TRUE(FitsSegmentLayout({160, size - 1, size - 1}, size, kSegmentSize));
}

TEST(SegmentLayout, RecordedSegmentsMustFitTheLayout) {
  const int64_t size = 2 * kSegmentSize + 10;
  struct Case {
    SegmentInfo segment;
    bool fits;
  };
  // With this size, segment 2 holds just ten bytes. The begin may have moved forward as far as one
  // past the end, but index and end must match the layout exactly.
  const Case cases[] = {
      {{0, 0, kSegmentSize - 1}, true},
      {{0, 500, kSegmentSize - 1}, true},
      {{0, kSegmentSize, kSegmentSize - 1}, true},  // finished
      {{2, 2 * kSegmentSize + 3, size - 1}, true},
      {{0, kSegmentSize + 1, kSegmentSize - 1}, false},  // past its end
      {{1, kSegmentSize - 1, 2 * kSegmentSize - 1}, false},  // before its start
      {{1, kSegmentSize, 2 * kSegmentSize}, false},  // not its end
      {{2, 2 * kSegmentSize, 3 * kSegmentSize - 1}, false},  // beyond the file
      {{3, 3 * kSegmentSize, 4 * kSegmentSize - 1}, false},
      {{-1, 0, kSegmentSize - 1}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.segment.index << ":" << test.segment.begin << "-" << test.segment.end);
    EXPECT_EQ(FitsSegmentLayout(test.segment, size, kSegmentSize), test.fits);
  }
}

TEST(JoinUrl, JoinsWithExactlyTheSeparatorsGiven) {
  EXPECT_EQ(JoinUrl("a/", "b"), "a/b");
  EXPECT_EQ(JoinUrl("a", "b"), "a/b");
  // An empty base gets no slash, while an empty path still gets one after its base.
  EXPECT_EQ(JoinUrl("", "b"), "b");
  EXPECT_EQ(JoinUrl("a", ""), "a/");
  // Nothing is normalised: doubled separators and queries stay as given.
  EXPECT_EQ(JoinUrl("a/", "/b"), "a//b");
  EXPECT_EQ(JoinUrl("http://127.0.0.1:1/x", "get/urls?key=1"), "http://127.0.0.1:1/x/get/urls?key=1");
  EXPECT_EQ(JoinUrl("", ""), "");
}

}  // namespace
