/*
 * Checks the conversions from packed DOS dates and times to FILETIME, and from local FILETIME to
 * UTC. Ticks joins a FILETIME's halves so that results compare as plain numbers of 100-nanosecond
 * units.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <ctime>

namespace {

uint64_t Ticks(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

constexpr WORD DosDate(unsigned year, unsigned month, unsigned day) {
  // The year counts from 1980 in the top seven bits: 29 February 2000 packs as 20 << 9 | 2 << 5 |
  // 29 = 10333.
  return static_cast<WORD>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr WORD DosTime(unsigned hour, unsigned minute, unsigned second) {
  // Seconds are stored halved, so an odd second is lost: 59 becomes 29, which reads back as 58.
  return static_cast<WORD>((hour << 11) | (minute << 5) | (second / 2));
}

TEST(DosDateTimeToFileTime, CountsFrom1601InTheSameZone) {
  struct Case {
    WORD date;
    WORD time;
    uint64_t ticks;
  } cases[] = {
      {DosDate(1980, 1, 1), DosTime(0, 0, 0), 119'600'064'000'000'000ull},
      {DosDate(2000, 2, 29), DosTime(23, 59, 58), 125'963'423'980'000'000ull},
      {DosDate(2024, 12, 31), DosTime(12, 30, 10), 133'801'218'100'000'000ull},
  };
  for (const Case& c : cases) {
    FILETIME time{};
    ASSERT_TRUE(DosDateTimeToFileTime(c.date, c.time, &time)) << c.date;
    EXPECT_EQ(Ticks(time), c.ticks) << c.date;
  }
}

TEST(DosDateTimeToFileTime, RefusesDatesThatDoNotExist) {
  const WORD bad[][2] = {
      {0, 0},                                       // month 0, day 0
      {DosDate(2023, 2, 29), 0},                    // not a leap year
      {DosDate(2024, 13, 1), 0},                    // month 13
      {DosDate(2024, 4, 31), 0},                    // April has 30 days
      {DosDate(2024, 1, 1), DosTime(24, 0, 0)},     // hour 24
      {DosDate(2024, 1, 1), static_cast<WORD>(60 << 5)},  // minute 60
      {DosDate(2024, 1, 1), static_cast<WORD>(30)},       // second 60
  };
  for (const auto& pair : bad) {
    FILETIME time{};
    // Clears the error so that the one left by the previous pair cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(DosDateTimeToFileTime(pair[0], pair[1], &time)) << pair[0] << " " << pair[1];
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(LocalFileTimeToFileTime, SubtractsTheZonesCurrentOffset) {
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // Seconds east of UTC become 100-nanosecond ticks: one hour is 3600 * 10,000,000 =
  // 36,000,000,000.
  const int64_t offsetTicks = static_cast<int64_t>(local.tm_gmtoff) * 10'000'000;

  FILETIME localTime{};
  ASSERT_TRUE(DosDateTimeToFileTime(DosDate(2024, 6, 1), DosTime(12, 0, 0), &localTime));
  FILETIME utc{};
  ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
  // The unsigned difference wraps for zones west of UTC, and the cast makes it negative again,
  // like tm_gmtoff.
  EXPECT_EQ(static_cast<int64_t>(Ticks(localTime) - Ticks(utc)), offsetTicks);
}

}  // namespace
