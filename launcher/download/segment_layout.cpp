/*
 * Does the arithmetic that cuts a file into numbered ranges and checks a stored range against the
 * same cut. Segment size must not be 0, as it is a divisor.
 */
#include "launcher/download/segment_layout.h"

#include <algorithm>

int64_t SegmentCount(int64_t size, int64_t segmentSize) {
  return size / segmentSize + (size % segmentSize ? 1 : 0);
}

std::vector<SegmentInfo> SplitIntoSegments(int64_t size, int64_t segmentSize) {
  std::vector<SegmentInfo> segments;
  const int64_t count = SegmentCount(size, segmentSize);
  segments.reserve(static_cast<size_t>(count));
  for (int64_t index = 0; index < count; ++index) {
    const int64_t first = index * segmentSize;
    segments.push_back({static_cast<int32_t>(index), first, std::min(first + segmentSize, size) - 1});
  }
  return segments;
}

bool FitsSegmentLayout(const SegmentInfo& segment, int64_t size, int64_t segmentSize) {
  if (segment.index < 0 || segment.index >= SegmentCount(size, segmentSize)) return false;
  const int64_t first = segment.index * segmentSize;
  const int64_t last = std::min(first + segmentSize, size) - 1;
  // For 100 bytes in segments of 32, index 3 must end at 99 and may begin anywhere from 96 to 100,
  // where 100 means finished.
  return segment.end == last && segment.begin >= first && segment.begin <= last + 1;
}
