// How a file is cut into segments that download as separate ranged transfers. Segments are
// numbered from 0 and cover the file in order; every segment but the last has the segment
// size, the last one holds the rest. Offsets and sizes are 64-bit.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int64_t kSegmentSize = int64_t{32} << 20;
// The most segments a file may have (2 TiB at the default size): a size from a version map
// never makes the manager plan more work than that.
inline constexpr int64_t kMaxSegmentCount = int64_t{1} << 16;

// One unfinished segment: the next offset to fetch and the segment's last offset (inclusive).
// A segment whose begin has passed its end is complete.
struct SegmentInfo {
  int32_t index = 0;
  int64_t begin = 0;
  int64_t end = -1;

  bool operator==(const SegmentInfo&) const = default;
};

// The number of segments of a file of `size` bytes (above 0).
int64_t SegmentCount(int64_t size, int64_t segmentSize);

// The segments of a file of `size` bytes (above 0), each from its first offset. A file of
// exactly one segment size is one segment.
std::vector<SegmentInfo> SplitIntoSegments(int64_t size, int64_t segmentSize);

// True when `segment` can be a state of segment `segment.index` of that layout: the index
// exists, the end is the segment's last offset and the begin lies between the segment's first
// offset and one past its end.
bool FitsSegmentLayout(const SegmentInfo& segment, int64_t size, int64_t segmentSize);
