// The text effect lays spaced text out itself: each line is cut into clusters, pieces that are
// measured and drawn as one string and never split — a character with all the combining signs
// that sit on it (Thai vowels and tone marks, accents), or a run of joined Arabic letters with
// their diacritics — and letter spacing goes between clusters. Lines hold their clusters in the
// order they are placed from the left, so right-to-left lines are stored reversed, with runs
// of Latin letters and digits inside them kept reading left to right. Stateless.
#pragma once

#include <string>
#include <vector>

namespace ui {

struct ClusterLine {
  std::vector<std::wstring> clusters;  // left to right as shown
  bool rightToLeft = false;            // the line starts at its last cluster (it wraps from there)
};

// Splits `text` into lines at line breaks (empty lines are dropped) and each line into
// clusters. False, with no lines, for an empty text.
bool SplitIntoClusterLines(const std::wstring& text, std::vector<ClusterLine>& lines);

// The clusters of one line of text without Arabic letters, in reading order.
std::vector<std::wstring> ClusterLineOfText(const std::wstring& line);
// The clusters of one line of Arabic text, in reading (logical) order.
std::vector<std::wstring> ClusterArabicLine(const std::wstring& line);

}  // namespace ui
