// Splitting text at delimiter characters, and game version triples ("10077_5_13").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Replaces `parts` with the pieces between delimiter characters, empty pieces kept, except
// that a delimiter at the very end gives no final empty piece ("a__b_" at "_" gives "a", "",
// "b"). Returns the number of parts; 0 for an empty text or no delimiters.
size_t SplitString(const std::string& text, const std::string& delimiters, std::vector<std::string>& parts);
size_t SplitString(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& parts);

// Splits the version at "_" and reads the three parts as signed 32-bit decimal numbers
// (leading white space and a sign accepted; reading stops at the first character that is not
// a digit), in text order. The outputs are set to 0 first and hold the numbers only when the
// result is true: exactly three parts, each beginning with a number that fits.
bool SplitVersionTriple(const std::string& version, int32_t& first, int32_t& second, int32_t& third);
