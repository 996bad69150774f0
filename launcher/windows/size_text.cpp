/*
 * Turns byte counts, speeds and seconds into the figures the launcher windows show, and wraps
 * finished figures for use inside translated sentences.
 */
#include "launcher/windows/size_text.h"

#include <cmath>

#include "base/format.h"
#include "base/time_text.h"

std::wstring SizeText(uint64_t bytes) {
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  const float count = static_cast<float>(bytes);
  if (bytes >= kGiB) return FormatWide(L"%5.2fG", static_cast<double>(count / static_cast<float>(kGiB)));
  if (bytes < kMiB) return FormatWide(L"%5.2fKB", static_cast<double>(count / 1024.0f));
  // The unit is chosen on the exact integer, the division uses the rounded float: 2^30 - 1 bytes
  // rounds up to 2^30 and prints as 1024.00M.
  return FormatWide(L"%5.2fM", static_cast<double>(count / static_cast<float>(kMiB)));
}

std::wstring SizeText(int64_t bytes) { return SizeText(static_cast<uint64_t>(bytes < 0 ? 0 : bytes)); }

uint64_t SpeedBytes(double bytesPerSecond) {
  if (std::isnan(bytesPerSecond) || bytesPerSecond <= 0) return 0;
  // This is the largest double below 2^64; from 2^64 up the cast would be undefined.
  if (bytesPerSecond >= 18446744073709549568.0) return UINT64_MAX;
  return static_cast<uint64_t>(bytesPerSecond);
}

std::wstring DurationText(int64_t seconds) {
  wchar_t buffer[64] = {};
  FormatDuration(static_cast<uint64_t>(seconds < 0 ? 0 : seconds), buffer, 64);
  return buffer;
}

std::wstring LeftToRightRun(const std::wstring& figure) { return L"\u2066" + figure + L"\u2069"; }

std::wstring SentenceFigure(const std::wstring& figure) {
  const size_t first = figure.find_first_not_of(L' ');
  return LeftToRightRun(first == std::wstring::npos ? std::wstring() : figure.substr(first));
}
