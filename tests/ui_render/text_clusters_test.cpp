// How the text effect cuts spaced text into lines and clusters: line breaks, combining signs
// kept on their base (Thai, accents, kana), CJK never mistaken for Thai signs, Arabic words
// kept joined with their diacritics and LAM-ALEF ligatures, and right-to-left placement that
// keeps Latin words and numbers reading left to right.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ui/render/text_clusters.h"

namespace {

using Lines = std::vector<std::vector<std::wstring>>;

struct SplitCase {
  const char* name;
  std::wstring text;
  Lines lines;  // each line's clusters left to right as placed
};

std::string Show(const Lines& lines) {
  std::string shown;
  for (const auto& line : lines) {
    shown += "[";
    for (const std::wstring& cluster : line) {
      shown += "(";
      for (wchar_t c : cluster) shown += c < 0x80 ? std::string(1, static_cast<char>(c)) : "U+" + std::to_string(c);
      shown += ")";
    }
    shown += "]";
  }
  return shown;
}

// Arabic letters by name, so the tables read in logical order whatever the editor shows.
const std::wstring kBeh = L"\u0628", kYeh = L"\u064A", kTeh = L"\u062A", kDal = L"\u062F", kReh = L"\u0631",
                   kSeen = L"\u0633", kLam = L"\u0644", kAlef = L"\u0627", kMeem = L"\u0645", kHah = L"\u062D",
                   kKasra = L"\u0650", kSukun = L"\u0652", kFatha = L"\u064E", kTatweel = L"\u0640",
                   kHamza = L"\u0621";

const SplitCase kSplitCases[] = {
    {"latin_with_space", L"a b", {{L"a", L" ", L"b"}}},
    {"double_line_break_is_one_break", L"ab\n\ncd\n", {{L"a", L"b"}, {L"c", L"d"}}},
    {"windows_line_ends", L"ab\r\ncd", {{L"a", L"b"}, {L"c", L"d"}}},
    {"accent_stays_on_its_letter", L"e\u0301t", {{L"e\u0301", L"t"}}},
    {"thai_consonant_with_vowel", L"\u0E01\u0E34", {{L"\u0E01\u0E34"}}},
    {"thai_vowel_and_tone_mark_stay_together", L"\u0E01\u0E35\u0E49\u0E32", {{L"\u0E01\u0E35\u0E49", L"\u0E32"}}},
    {"thai_tone_mark_and_sara_am", L"\u0E19\u0E49\u0E33", {{L"\u0E19\u0E49\u0E33"}}},
    {"thai_leading_vowel_is_its_own_cluster", L"\u0E40\u0E01\u0E48", {{L"\u0E40", L"\u0E01\u0E48"}}},
    // U+4E2D U+4E31 and U+4E00 U+4E39: their UTF-8 tails look like Thai signs' tails.
    {"cjk_is_not_read_as_thai_signs", L"\u4E2D\u4E31\u4E00\u4E39", {{L"\u4E2D", L"\u4E31", L"\u4E00", L"\u4E39"}}},
    {"japanese_characters", L"\u65E5\u672C\u8A9E", {{L"\u65E5", L"\u672C", L"\u8A9E"}}},
    {"kana_voicing_mark_stays", L"\u304B\u3099", {{L"\u304B\u3099"}}},
    {"sign_at_line_start_stands_alone", L"\u0E34\u0E01", {{L"\u0E34", L"\u0E01"}}},
    {"arabic_joined_word_is_one_cluster", kBeh + kYeh + kTeh, {{kBeh + kYeh + kTeh}}},
    {"arabic_breaks_after_letters_without_initial_form", kBeh + kDal + kReh, {{kReh, kBeh + kDal}}},
    {"arabic_diacritics_keep_the_word_joined", kBeh + kKasra + kSeen + kSukun + kMeem + kKasra,
     {{kBeh + kKasra + kSeen + kSukun + kMeem + kKasra}}},
    {"arabic_diacritic_after_a_closing_letter", kBeh + kDal + kFatha, {{kBeh + kDal + kFatha}}},
    {"lam_alef_stays_one_ligature", kSeen + kLam + kAlef + kMeem, {{kMeem, kSeen + kLam + kAlef}}},
    {"lam_alef_alone", kLam + kFatha + kAlef + kBeh, {{kBeh, kLam + kFatha + kAlef}}},
    {"tatweel_joins_both_sides", kBeh + kTatweel + kBeh, {{kBeh + kTatweel + kBeh}}},
    {"hamza_stands_alone", kBeh + kHamza + kBeh, {{kBeh, kHamza, kBeh}}},
    {"latin_and_digits_keep_their_order_in_arabic",
     kMeem + kReh + kHah + kBeh + kAlef + L" abc 12",
     {{L"a", L"b", L"c", L" ", L"1", L"2", L" ", kHah + kBeh + kAlef, kMeem + kReh}}},
    {"arabic_lines_each_reversed", kBeh + kDal + L"\n" + kReh + L"1",
     {{kBeh + kDal}, {L"1", kReh}}},
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, CutsLinesIntoWholeClusters) {
  const SplitCase& c = GetParam();
  std::vector<ui::ClusterLine> lines;
  ASSERT_TRUE(ui::SplitIntoClusterLines(c.text, lines));
  Lines got;
  for (const ui::ClusterLine& line : lines) {
    got.push_back(line.clusters);
    for (const std::wstring& cluster : line.clusters) EXPECT_FALSE(cluster.empty());
  }
  EXPECT_EQ(Show(got), Show(c.lines));
}

INSTANTIATE_TEST_SUITE_P(Texts, SplitTest, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(SplitTest, EmptyTextFailsAndBreaksOnlyGiveNoLines) {
  std::vector<ui::ClusterLine> lines(1);
  EXPECT_FALSE(ui::SplitIntoClusterLines(L"", lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(ui::SplitIntoClusterLines(L"\n\r\n", lines));
  EXPECT_TRUE(lines.empty());
}

TEST(SplitTest, ArabicTextMakesEveryLineRightToLeft) {
  std::vector<ui::ClusterLine> lines;
  ASSERT_TRUE(ui::SplitIntoClusterLines(L"abc\n" + kBeh, lines));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].rightToLeft);
  EXPECT_EQ(lines[0].clusters, (std::vector<std::wstring>{L"a", L"b", L"c"}));
  ASSERT_TRUE(ui::SplitIntoClusterLines(L"abc", lines));
  EXPECT_FALSE(lines[0].rightToLeft);
}

// Whatever the text, the clusters of a line give the line back: nothing lost or repeated.
TEST(SplitTest, ClustersGiveTheLineBackExactly) {
  const std::wstring texts[] = {
      kSeen + kLam + kFatha + kAlef + kMeem + L" x\u0301 " + kLam + kLam + kAlef + kTatweel + kKasra,
      L"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A \u0E19\u0E49\u0E33\u0E43\u0E08",
      kFatha + kBeh + kLam + L"\u0622" + kDal + kSukun,
  };
  for (const std::wstring& text : texts) {
    for (const auto& cut : {ui::ClusterArabicLine(text), ui::ClusterLineOfText(text)}) {
      std::wstring joined;
      for (const std::wstring& cluster : cut) joined += cluster;
      EXPECT_EQ(joined, text);
    }
  }
}

}  // namespace
