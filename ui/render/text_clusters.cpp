#include "ui/render/text_clusters.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "base/text_edit.h"

namespace ui {
namespace {

// One character of a wide string: its code point and where it lies (a surrogate pair is one
// character where wide characters are 16 bits).
struct Character {
  char32_t value;
  size_t begin;
  size_t end;
};

std::vector<Character> CharactersOf(std::wstring_view text) {
  std::vector<Character> characters;
  characters.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t value = static_cast<char32_t>(text[i]);
    size_t length = 1;
    if constexpr (sizeof(wchar_t) == 2) {
      if (value >= 0xD800 && value <= 0xDBFF && i + 1 < text.size()) {
        const char32_t low = static_cast<char32_t>(text[i + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
          length = 2;
        }
      }
    }
    characters.push_back({value, i, i + length});
    i += length;
  }
  return characters;
}

struct Range {
  char32_t first;
  char32_t last;
};

bool InRanges(char32_t c, const Range* begin, const Range* end) {
  return std::any_of(begin, end, [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// Signs that sit on the character before them and are never drawn on their own: Thai and Lao
// vowel signs and tone marks, Arabic and Hebrew diacritics, Latin accents, kana voicing marks,
// joiners, variation selectors and skin-tone modifiers.
constexpr Range kCombiningSigns[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0E31, 0x0E31},
    {0x0E33, 0x0E3A}, {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1}, {0x0EB3, 0x0EBC}, {0x0EC8, 0x0ECD},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200C, 0x200D}, {0x20D0, 0x20FF}, {0x3099, 0x309A},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0100, 0xE01EF},
};

bool IsCombiningSign(char32_t c) { return InRanges(c, std::begin(kCombiningSigns), std::end(kCombiningSigns)); }

// The scripts written right to left whose presence makes a text right to left.
bool IsArabicLetterRange(char32_t c) { return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F); }

// Presentation forms an Arabic letter has (only their presence matters for joining).
enum Forms : unsigned { kIsolated = 1, kInitial = 2, kMedial = 4, kFinal = 8, kAll = 15 };

constexpr char32_t kLam = 0x0644;
constexpr char32_t kTatweel = 0x0640;

unsigned JoiningForms(char32_t c) {
  switch (c) {
    case 0x0621:  // HAMZA stands alone
      return kIsolated;
    case 0x0622: case 0x0623: case 0x0624: case 0x0625: case 0x0627: case 0x0629: case 0x062F:
    case 0x0630: case 0x0631: case 0x0632: case 0x0648: case 0x0649: case 0x0698:
      return kIsolated | kFinal;  // join only to the letter before them
    case kTatweel:  // the joining stroke itself: it carries the join on both sides
    case 0x067E: case 0x0686: case 0x06A9: case 0x06AF: case 0x06CC:  // Persian letters
      return kAll;
    default:
      return (c >= 0x0623 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) ? unsigned{kAll} : 0u;
  }
}

bool IsAlefAfterLam(char32_t c) { return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627; }

// A cluster's reading direction inside a right-to-left line, from its first character.
enum class Direction { RightToLeft, LeftToRight, Neutral };

Direction DirectionOf(const std::wstring& cluster) {
  const char32_t c = CharactersOf(cluster).front().value;
  if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) return Direction::LeftToRight;  // digits
  if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) {
    return Direction::RightToLeft;
  }
  const bool asciiAlnum = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
  if ((c < 0x80 && !asciiAlnum) || (c >= 0x2000 && c <= 0x206F) || c == 0x00A0) return Direction::Neutral;
  return Direction::LeftToRight;
}

// Reading order -> left-to-right placement for a right-to-left line: the clusters are reversed,
// except that a run of left-to-right clusters (with the spaces and punctuation between them)
// keeps its own order, so "abc 123" stays readable inside Arabic text.
std::vector<std::wstring> RightToLeftPlacement(std::vector<std::wstring> logical) {
  std::vector<std::wstring> placed;
  placed.reserve(logical.size());
  size_t end = logical.size();  // the segments are taken from the reading end backwards
  while (end > 0) {
    size_t begin = end - 1;
    if (DirectionOf(logical[begin]) == Direction::LeftToRight) {
      for (size_t k = begin; k-- > 0;) {
        const Direction direction = DirectionOf(logical[k]);
        if (direction == Direction::RightToLeft) break;
        if (direction == Direction::LeftToRight) begin = k;
      }
    }
    std::move(logical.begin() + begin, logical.begin() + end, std::back_inserter(placed));
    end = begin;
  }
  return placed;
}

}  // namespace

std::vector<std::wstring> ClusterLineOfText(const std::wstring& line) {
  std::vector<std::wstring> clusters;
  for (const Character& character : CharactersOf(line)) {
    const std::wstring_view piece(line.data() + character.begin, character.end - character.begin);
    if (IsCombiningSign(character.value) && !clusters.empty()) {
      clusters.back().append(piece);  // every sign stays on its base character
    } else {
      clusters.emplace_back(piece);
    }
  }
  return clusters;
}

std::vector<std::wstring> ClusterArabicLine(const std::wstring& line) {
  const std::vector<Character> characters = CharactersOf(line);
  const size_t count = characters.size();
  std::vector<std::wstring> clusters;
  // Characters [from, to) become one cluster.
  auto close = [&](size_t from, size_t to) {
    if (from >= to) return;
    clusters.push_back(line.substr(characters[from].begin, characters[to - 1].end - characters[from].begin));
  };
  // The nearest letter before or after i, skipping the diacritics that sit between letters.
  auto neighbour = [&](size_t i, int step) -> std::pair<bool, size_t> {
    for (size_t k = i + step; k < count; k += step) {
      if (!IsCombiningSign(characters[k].value)) return {true, k};
    }
    return {false, 0};
  };

  size_t open = 0;  // the first character of the open cluster
  for (size_t i = 0; i < count; ++i) {
    const char32_t c = characters[i].value;
    if (IsCombiningSign(c)) {
      // A diacritic stays in the open cluster, or joins the letter just closed; it never
      // breaks a word apart.
      if (open < i) continue;
      if (!clusters.empty()) {
        clusters.back().append(line, characters[i].begin, characters[i].end - characters[i].begin);
      } else {
        close(i, i + 1);
      }
      open = i + 1;
      continue;
    }
    const unsigned forms = JoiningForms(c);
    if (!forms) {
      close(open, i);
      close(i, i + 1);
      open = i + 1;
      continue;
    }
    const auto [hasBefore, before] = neighbour(i, -1);
    const auto [hasAfter, after] = neighbour(i, 1);
    const bool joinsBack = hasBefore && (JoiningForms(characters[before].value) & (kInitial | kMedial));
    const bool joinsForward = hasAfter && (JoiningForms(characters[after].value) & (kMedial | kFinal));
    if (c == kLam && hasAfter && IsAlefAfterLam(characters[after].value)) {
      // LAM-ALEF is one ligature: it stays in one cluster, with the letters before it when
      // the LAM joins them. ALEF never joins forward, so the cluster ends there.
      if (!joinsBack) {
        close(open, i);
        open = i;
      }
      close(open, after + 1);
      open = after + 1;
      i = after;
      continue;
    }
    if (joinsBack && joinsForward && (forms & kMedial)) continue;
    if (joinsBack && (forms & kFinal)) {
      close(open, i + 1);
      open = i + 1;
      continue;
    }
    if (joinsForward && (forms & kInitial)) {
      if (!joinsBack) {
        close(open, i);  // a word starts here
        open = i;
      }
      continue;
    }
    close(open, i);
    close(i, i + 1);
    open = i + 1;
  }
  close(open, count);
  return clusters;
}

bool SplitIntoClusterLines(const std::wstring& text, std::vector<ClusterLine>& lines) {
  lines.clear();
  if (text.empty()) return false;
  const std::vector<Character> characters = CharactersOf(text);
  const bool arabic =
      std::any_of(characters.begin(), characters.end(), [](const Character& c) { return IsArabicLetterRange(c.value); });
  // "\r" ends a line as "\n" does, so Windows line ends draw no stray glyph.
  for (const std::wstring& piece : SplitWideToList(text, L"\r\n")) {
    ClusterLine line;
    line.rightToLeft = arabic;
    line.clusters = arabic ? RightToLeftPlacement(ClusterArabicLine(piece)) : ClusterLineOfText(piece);
    lines.push_back(std::move(line));
  }
  return true;
}

}  // namespace ui
