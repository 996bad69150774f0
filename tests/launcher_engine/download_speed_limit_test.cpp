// The user's speed limit on a throttled run: five transfers at once share it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "tests/launcher_engine/download_test_support.h"

namespace downloadtest {
namespace {

TEST_F(DownloadTest, SpeedLimitHoldsForFiveTransfersTogether) {
  constexpr int32_t kLimitKilobytes = 2000;
  // Each transfer gets a fifth of the limit: 204 of the 1024 bytes of a kilobyte.
  constexpr double kExpectedRate = 5.0 * 204 * kLimitKilobytes;
  // Two seconds' worth per transfer, so the first read (whatever the socket holds) is small
  // against the whole.
  constexpr int64_t kSegmentBytes = 2 * 204 * kLimitKilobytes;
  host_.speedLimit = kLimitKilobytes;
  manager().SetSegmentSizeForTesting(kSegmentBytes);
  const int64_t size = 5 * kSegmentBytes;
  const std::string bytes = PatternBytes(size, 41);
  Serve("a.pak", bytes);

  const auto start = std::chrono::steady_clock::now();
  Download("a.pak", "a.pak", Md5Text(bytes), size);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("a.pak"), bytes);
  const double rate = size / seconds;
  EXPECT_NEAR(rate, kExpectedRate, kExpectedRate * 0.1) << "bytes per second";
}

}  // namespace
}  // namespace downloadtest
