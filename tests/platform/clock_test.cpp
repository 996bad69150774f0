/*
 * While a ManualClock is in scope, the Windows time functions read it and follow its Advance
 * calls; when it goes out of scope, the tick count goes on from there and does not fall back.
 */
#include <mmsystem.h>
#include <windows.h>

#include <chrono>

#include <gtest/gtest.h>

#include "platform/testing/clock.h"

namespace {

using namespace std::chrono_literals;

TEST(PlatformClock, EveryReaderReadsTheOneManualClock) {
  platform::testing::ManualClock clock(123'456ms);
  clock.Advance(789us);
  LARGE_INTEGER counter;
  LARGE_INTEGER frequency;
  ASSERT_TRUE(QueryPerformanceCounter(&counter));
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 10'000'000);
  // 123.456 s plus 789 us is 123.456789 s, at 10,000,000 counts a second 1,234,567,890. The
  // millisecond readers drop the 789 us.
  EXPECT_EQ(counter.QuadPart, 1'234'567'890);
  EXPECT_EQ(GetTickCount(), 123'456u);
  EXPECT_EQ(timeGetTime(), 123'456u);
  EXPECT_EQ(GetTickCount64(), 123'456u);
}

TEST(PlatformClock, TickCountWrapsAfter32BitsOfMilliseconds) {
  // Starts at 0xFFFFFFFE; 3 ms later the full count is 0x100000001, whose low 32 bits are 1.
  platform::testing::ManualClock clock(std::chrono::milliseconds(0xFFFFFFFFull - 1));
  EXPECT_EQ(timeGetTime(), 0xFFFFFFFEu);
  clock.Advance(3ms);
  EXPECT_EQ(timeGetTime(), 1u);
  EXPECT_EQ(GetTickCount(), 1u);
  EXPECT_EQ(GetTickCount64(), 0x100000001ull);
}

TEST(PlatformClock, LeavingTheManualClockContinuesFromItsReading) {
  ULONGLONG manualReading;
  {
    platform::testing::ManualClock clock;
    clock.Advance(std::chrono::hours(1000));
    manualReading = GetTickCount64();
  }
  EXPECT_GE(GetTickCount64(), manualReading);
}

}  // namespace
