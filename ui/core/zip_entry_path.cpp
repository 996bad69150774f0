#include "ui/core/zip_entry_path.h"

#include <algorithm>
#include <string_view>

namespace ui {

std::wstring ToZipEntryPath(const std::wstring& path) {
  std::wstring text = path;
  std::replace(text.begin(), text.end(), L'\\', L'/');
  // One left-to-right pass: "///" becomes "//", whose second "/" the walk below removes.
  std::wstring collapsed;
  collapsed.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    collapsed.push_back(text[i]);
    if (text[i] == L'/' && i + 1 < text.size() && text[i + 1] == L'/') ++i;
  }
  text = std::move(collapsed);

  // `segment` is always where a segment begins: 0 or right after a "/".
  size_t segment = 0;
  size_t previousSegment = std::wstring::npos;  // where the segment before it begins
  while (segment < text.size()) {
    const std::wstring_view rest = std::wstring_view(text).substr(segment);
    if (rest.starts_with(L"/")) {
      text.erase(segment, 1);
      continue;
    }
    if (rest.starts_with(L"./")) {
      text.erase(segment, 2);
      continue;
    }
    if (rest.starts_with(L"../")) {
      // With a segment before it, both go; at the start, the "../" alone.
      const size_t from = previousSegment == std::wstring::npos ? segment : previousSegment;
      text.erase(from, segment + 3 - from);
      segment = from;
      // The segment before the one now at `from` begins at the start of the segment before
      // that: find it again.
      previousSegment = std::wstring::npos;
      if (from > 0) {
        const size_t slash = from >= 2 ? text.rfind(L'/', from - 2) : std::wstring::npos;
        previousSegment = slash == std::wstring::npos ? 0 : slash + 1;
      }
      continue;
    }
    const size_t slash = text.find(L'/', segment);
    if (slash == std::wstring::npos) break;
    previousSegment = segment;
    segment = slash + 1;
  }
  return text;
}

}  // namespace ui
