/*
 * Cuts text at any of a set of characters, and builds the version reader on top of that. The split
 * is one template for both string types. SplitVersionTriple first demands three parts, then reads
 * each with ReadInt32 and publishes the numbers only when all three succeed.
 */
#include "base/string_split.h"

#include <cctype>
#include <limits>

namespace {

template <class Char>
size_t SplitAnyString(const std::basic_string<Char>& text, const std::basic_string<Char>& delimiters,
                      std::vector<std::basic_string<Char>>& parts) {
  parts.clear();
  if (text.empty() || delimiters.empty()) return 0;
  size_t start = 0;
  // Each character of `delimiters` is a separator by itself; the set is not matched as a word.
  for (size_t found = text.find_first_of(delimiters); found != std::basic_string<Char>::npos;
       found = text.find_first_of(delimiters, start)) {
    parts.push_back(text.substr(start, found - start));
    start = found + 1;
  }
  // In "a__b_" the last delimiter moves start to 5, the text's size, so no final empty piece is
  // added.
  if (start < text.size()) parts.push_back(text.substr(start));
  return parts.size();
}

// strtol-like reading of one part, without its locale and errno dependence.
bool ReadInt32(const std::string& text, int32_t& value) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  // Reads the sign and steps past it in one go; a sign without a digit after it is refused below.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return false;
  // The negative side reaches one further, to 2147483648, which fits only in the 64-bit type.
  const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()} : std::numeric_limits<int32_t>::max();
  int64_t magnitude = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    magnitude = magnitude * 10 + (text[at] - '0');
    // Testing after each digit keeps the magnitude below about 21.5 billion, so the 64-bit value
    // cannot overflow however long the digit run is.
    if (magnitude > limit) return false;
  }
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace

size_t SplitString(const std::string& text, const std::string& delimiters, std::vector<std::string>& parts) {
  return SplitAnyString(text, delimiters, parts);
}

size_t SplitString(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& parts) {
  return SplitAnyString(text, delimiters, parts);
}

bool SplitVersionTriple(const std::string& version, int32_t& first, int32_t& second, int32_t& third) {
  first = second = third = 0;
  std::vector<std::string> parts;
  // Since a final delimiter adds no piece, "1_2_3_" also counts as three parts.
  if (SplitString(version, "_", parts) != 3) return false;
  // Read into locals first: a bad third part must not leave the first two numbers in the outputs.
  int32_t numbers[3];
  for (size_t i = 0; i < 3; ++i) {
    if (!ReadInt32(parts[i], numbers[i])) return false;
  }
  first = numbers[0];
  second = numbers[1];
  third = numbers[2];
  return true;
}
