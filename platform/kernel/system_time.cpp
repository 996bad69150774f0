// The system time: the host's real-time clock in UTC.
#include <windows.h>

#include <ctime>

void WINAPI GetSystemTime(LPSYSTEMTIME systemTime) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm parts;
  gmtime_r(&now.tv_sec, &parts);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1. The weekday needs
  // no shift, as both structures start at Sunday = 0.
  systemTime->wYear = static_cast<WORD>(parts.tm_year + 1900);
  systemTime->wMonth = static_cast<WORD>(parts.tm_mon + 1);
  systemTime->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  systemTime->wDay = static_cast<WORD>(parts.tm_mday);
  systemTime->wHour = static_cast<WORD>(parts.tm_hour);
  systemTime->wMinute = static_cast<WORD>(parts.tm_min);
  systemTime->wSecond = static_cast<WORD>(parts.tm_sec);
  // Rounds down, so 999,999,999 ns gives 999 and never 1000.
  systemTime->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}
