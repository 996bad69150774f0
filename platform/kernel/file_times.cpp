// File times: DosDateTimeToFileTime and LocalFileTimeToFileTime.
#include <windows.h>

#include <ctime>

#include "platform/kernel/host_errors.h"

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysFrom1601To1970 = 134'774;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day at the end of a year; January and
  // February belong to the year before.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  // March 1 is day 0 and January 1 is day (153 * 10 + 2) / 5 = 306.
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 moves the zero point to 1970-01-01.
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

unsigned DaysInMonth(unsigned year, unsigned month) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

void StoreTicks(uint64_t ticks, LPFILETIME fileTime) {
  fileTime->dwLowDateTime = static_cast<DWORD>(ticks);
  fileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

uint64_t LoadTicks(const FILETIME& fileTime) {
  return (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
}

}  // namespace

BOOL WINAPI DosDateTimeToFileTime(WORD fatDate, WORD fatTime, LPFILETIME fileTime) {
  // The date holds the day in bits 0-4, the month in bits 5-8 and the years since 1980 above them:
  // 0x5821 gives day 1, month 1 and 1980 + 44 = 2024.
  const unsigned day = fatDate & 0x1F;
  const unsigned month = (fatDate >> 5) & 0x0F;
  const unsigned year = 1980 + (fatDate >> 9);
  // Seconds are stored halved, so the results are even; the field values 30 and 31 give 60 and 62,
  // which the check below refuses.
  const unsigned second = (fatTime & 0x1F) * 2;
  const unsigned minute = (fatTime >> 5) & 0x3F;
  const unsigned hour = fatTime >> 11;
  if (!fileTime || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return platform::FailWith(ERROR_INVALID_PARAMETER);
  }
  const int64_t days = DaysFromCivil(year, month, day) + kDaysFrom1601To1970;
  const int64_t seconds = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  StoreTicks(static_cast<uint64_t>(seconds * kTicksPerSecond), fileTime);
  return TRUE;
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime) {
  if (!localFileTime || !fileTime) return platform::FailWith(ERROR_INVALID_PARAMETER);
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // This is the offset in force now, not at the file's own date, so a summer time converted in
  // winter is shifted by the winter offset.
  const int64_t offset = static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
  const uint64_t ticks = LoadTicks(*localFileTime);
  // East of UTC the offset is positive and could push an early time below zero. A negative offset
  // wraps in the cast below, and the unsigned subtraction then adds its size.
  if (offset > 0 && ticks < static_cast<uint64_t>(offset)) return platform::FailWith(ERROR_INVALID_PARAMETER);
  StoreTicks(ticks - static_cast<uint64_t>(offset), fileTime);
  return TRUE;
}
