/*
 * Formats durations and the current UTC date and time as text.
 */
#include "base/time_text.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "base/format.h"

void FormatDuration(uint64_t seconds, wchar_t* buffer, size_t bufferSize) {
  if (!buffer || bufferSize == 0) return;
  std::wstring text = FormatWide(L"%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
  // One slot stays for the terminator: a buffer of 6 cuts "01:02:05" to "01:02".
  size_t length = std::min(text.size(), bufferSize - 1);
  std::copy_n(text.begin(), length, buffer);
  buffer[length] = L'\0';
}

bool FormatUtcDateTime(std::string& date, std::string& time) {
  SYSTEMTIME now;
  // One clock reading feeds both strings, so they agree across midnight.
  GetSystemTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%4d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
  date = text;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
  time = text;
  return true;
}
