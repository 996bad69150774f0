/*
 * Edits strings by building the result separately or by shortening the given string. Both replace
 * functions share one template, and the list split filters the output of SplitString.
 */
#include "base/text_edit.h"

#include <vector>

#include "base/string_split.h"

namespace {

template <class Char>
uint64_t ReplaceAll(const std::basic_string<Char>& search, const std::basic_string<Char>& replacement,
                    std::basic_string<Char>& subject) {
  // An empty search text would match at every position without moving start forward, and the loop
  // would not end.
  if (search.empty()) return 0;
  std::basic_string<Char> result;
  uint64_t count = 0;
  size_t start = 0;
  for (size_t found = subject.find(search); found != std::basic_string<Char>::npos;
       found = subject.find(search, start)) {
    result.append(subject, start, found - start);
    result += replacement;
    // Continuing after the match prevents overlap: replacing "aa" by "b" in "aaa" gives "ba".
    start = found + search.size();
    ++count;
  }
  // Without a match the subject keeps its own buffer and the partial result is dropped.
  if (count == 0) return 0;
  result.append(subject, start, std::basic_string<Char>::npos);
  subject = std::move(result);
  return count;
}

}  // namespace

void TrimRightWide(std::wstring& text) {
  // Marks one past the last character to keep; it falls to 0 for a text of blanks only, which
  // empties the string.
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == L' ' || static_cast<uint32_t>(text[end - 1]) < 30)) --end;
  text.erase(end);
}

std::list<std::wstring> SplitWideToList(const std::wstring& text, const std::wstring& delimiters) {
  std::vector<std::wstring> parts;
  SplitString(text, delimiters, parts);
  std::list<std::wstring> pieces;
  // SplitString gives no parts when there are no delimiters; here the whole text then counts as
  // one piece.
  if (delimiters.empty()) {
    if (!text.empty()) pieces.push_back(text);
    return pieces;
  }
  for (std::wstring& part : parts) {
    // SplitString keeps the empty pieces between adjacent delimiters, so they are dropped here.
    if (!part.empty()) pieces.push_back(std::move(part));
  }
  return pieces;
}

uint64_t ReplaceAllNarrow(const std::string& search, const std::string& replacement, std::string& subject) {
  return ReplaceAll(search, replacement, subject);
}

uint64_t ReplaceAllWide(const std::wstring& search, const std::wstring& replacement, std::wstring& subject) {
  return ReplaceAll(search, replacement, subject);
}
