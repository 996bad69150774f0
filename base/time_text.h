// Duration and date-time texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes "HH:MM:SS" of the seconds into the buffer (cut to fit, always terminated when the
// size is not 0); hours are not limited to two digits ("100:00:00").
void FormatDuration(uint64_t seconds, wchar_t* buffer, size_t bufferSize);

// The current UTC date ("2024-05-01") and time ("13:05:09"). Always true.
bool FormatUtcDateTime(std::string& date, std::string& time);
