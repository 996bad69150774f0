// How the launcher windows print byte counts, speeds and times: "1.20G", " 3.50M", "512.00KB"
// (five characters for the number, divided in single precision), a speed with "/S" after it,
// and a duration as "HH:MM:SS".
#pragma once

#include <cstdint>
#include <string>

// At least 2^30 bytes in "G", below 2^20 in "KB", otherwise in "M".
std::wstring SizeText(uint64_t bytes);
// A byte count that may come negative from a notice prints as 0.
std::wstring SizeText(int64_t bytes);
// Bytes per second as a whole count: a negative speed or one that is not a number counts as 0,
// a huge one as the largest count.
uint64_t SpeedBytes(double bytesPerSecond);
// "HH:MM:SS"; a negative count of seconds prints as 00:00:00.
std::wstring DurationText(int64_t seconds);
// A figure kept whole in any sentence: set between invisible left-to-right isolate marks, an
// Arabic sentence keeps "4.00G" or "45.28%" together instead of splitting it round its words.
std::wstring LeftToRightRun(const std::wstring& figure);
// A figure for a sentence whose words space it ("Speed: %ls/S"): the blanks that pad a short
// figure to its width are dropped, and the rest is kept whole as a left-to-right run.
std::wstring SentenceFigure(const std::wstring& figure);
