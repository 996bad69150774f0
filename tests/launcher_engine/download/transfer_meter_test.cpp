// The metered rate on a manual clock: what a transfer may take, and when a held one goes on.
#include "launcher/download/transfer_meter.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/testing/clock.h"

namespace {

using std::chrono::milliseconds;

TEST(TransferMeter, TakesBytesOnlyAsFastAsTheRateAllowsAndReleasesAHeldTransferWhenDue) {
  platform::testing::ManualClock clock;
  TransferMeter meter;
  meter.Start(1000);  // bytes per second

  EXPECT_FALSE(meter.Admit(100)) << "nothing is due at the start";
  EXPECT_FALSE(meter.IsDue());
  clock.Advance(milliseconds(99));
  EXPECT_FALSE(meter.Admit(100));
  clock.Advance(milliseconds(1));
  EXPECT_TRUE(meter.IsDue());
  meter.Release();
  EXPECT_TRUE(meter.Admit(100));

  // What was taken counts: another 400 bytes are due at 500 ms from the start.
  clock.Advance(milliseconds(399));
  EXPECT_FALSE(meter.Admit(400));
  EXPECT_FALSE(meter.IsDue());
  clock.Advance(milliseconds(1));
  EXPECT_TRUE(meter.IsDue());
  EXPECT_TRUE(meter.Admit(400));
  EXPECT_FALSE(meter.IsDue()) << "nothing held any more";
}

TEST(TransferMeter, ARestartForgetsWhatWasTakenSoAPauseIsNoBurst) {
  platform::testing::ManualClock clock;
  TransferMeter meter;
  meter.Start(1000);
  clock.Advance(milliseconds(100));
  EXPECT_TRUE(meter.Admit(100));

  // A long pause would otherwise leave ten seconds' worth to take at once.
  clock.Advance(milliseconds(10000));
  meter.Restart();
  EXPECT_FALSE(meter.Admit(500));
  clock.Advance(milliseconds(500));
  EXPECT_TRUE(meter.Admit(500));
}

TEST(TransferMeter, WithoutARateEverythingPasses) {
  platform::testing::ManualClock clock;
  TransferMeter meter;
  meter.Start(0);
  EXPECT_TRUE(meter.Admit(int64_t{1} << 40));
  EXPECT_FALSE(meter.IsDue());
}

}  // namespace
