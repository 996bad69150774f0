/*
 * Covers the text helpers: splitting, version numbers, durations and timestamps, conversion
 * between UTF-8 and wide text, and small edits. Most tests walk a table of inputs and results, and
 * many outputs start with stale values to show that they are overwritten. The tables matter most
 * for empty input, stray separators and failures, where similar helpers behave differently.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "base/path_text.h"
#include "base/string_split.h"
#include "base/text_edit.h"
#include "base/text_encoding.h"
#include "base/time_text.h"

namespace {

// Each character of the delimiter text separates on its own. Empty parts at the start and in the
// middle are kept, but one at the very end is dropped, so "_" gives one empty part and the empty
// text gives none. Without delimiters the text stays whole.
TEST(SplitString, KeepsEmptyPartsButNoTrailingOne) {
  struct Case {
    std::string text;
    std::string delimiters;
    std::vector<std::string> parts;
  } cases[] = {
      {"a__b_", "_", {"a", "", "b"}},
      {"a", "_", {"a"}},
      {"_a", "_", {"", "a"}},
      {"_", "_", {""}},
      {"a\\b/c", "\\/", {"a", "b", "c"}},
      {"", "_", {}},
      {"a_b", "", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> parts = {"stale"};
    EXPECT_EQ(SplitString(c.text, c.delimiters, parts), c.parts.size()) << c.text;
    EXPECT_EQ(parts, c.parts) << c.text;
  }
  std::vector<std::wstring> wide;
  EXPECT_EQ(SplitString(std::wstring(L"C:\\x\\"), std::wstring(L"\\"), wide), 2u);
  EXPECT_EQ(wide, (std::vector<std::wstring>{L"C:", L"x"}));
}

// A part is read as a leading number, so "1x" counts as 1, and spaces or a sign may come before
// the digits. There must be exactly three parts, though one trailing underscore is tolerated.
TEST(SplitVersionTriple, ReadsThreeSigned32BitParts) {
  struct Case {
    std::string version;
    bool valid;
    int32_t a, b, c;
  } cases[] = {
      {"1_2_3", true, 1, 2, 3},
      {"1_2_3_", true, 1, 2, 3},
      {"10077_5_13", true, 10077, 5, 13},
      {" 7_+8_-9", true, 7, 8, -9},
      {"1x_2_3rc", true, 1, 2, 3},
      {"2147483647_-2147483648_0", true, 2147483647, -2147483648, 0},
      {"2147483648_0_0", false, 0, 0, 0},
      {"1_2", false, 0, 0, 0},
      {"1_2_3_4", false, 0, 0, 0},
      {"1_x_3", false, 0, 0, 0},
      {"1__3", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A failure sets all three numbers to zero, even if an earlier part was valid as in "1_x_3",
    // and the fives show that nothing is left as it was.
    int32_t a = 5, b = 5, d = 5;
    EXPECT_EQ(SplitVersionTriple(c.version, a, b, d), c.valid) << c.version;
    EXPECT_EQ(std::vector<int32_t>({a, b, d}), std::vector<int32_t>({c.a, c.b, c.c})) << c.version;
  }
}

// 3725 seconds are 1 hour, 2 minutes and 5 seconds. Hours do not wrap into days: 360000 seconds
// give 100 hours, and the field grows to three digits.
TEST(FormatDuration, WritesHoursMinutesAndSeconds) {
  struct Case {
    uint64_t seconds;
    std::wstring text;
  } cases[] = {{3725, L"01:02:05"}, {59, L"00:00:59"}, {360000, L"100:00:00"}, {0, L"00:00:00"}};
  for (const Case& c : cases) {
    wchar_t buffer[64];
    FormatDuration(c.seconds, buffer, 64);
    EXPECT_EQ(std::wstring(buffer), c.text);
  }
  wchar_t small[4];
  // The size counts the terminator, so a buffer of 4 holds the first three characters and a zero.
  FormatDuration(3725, small, 4);
  EXPECT_EQ(std::wstring(small), L"01:");
}

TEST(FormatUtcDateTime, GivesTheSystemTimesDateAndTime) {
  SYSTEMTIME before;
  GetSystemTime(&before);
  std::string date, time;
  ASSERT_TRUE(FormatUtcDateTime(date, time));
  ASSERT_EQ(date.size(), 10u);
  ASSERT_EQ(time.size(), 8u);
  // Only the year is compared by value, because the clock moves on between the two calls; the rest
  // is checked for its shape.
  EXPECT_EQ(std::stoi(date.substr(0, 4)), before.wYear);
  EXPECT_EQ(date[4], '-');
  EXPECT_EQ(date[7], '-');
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
}

TEST(TextEncoding, ConvertsBetweenUtf8AndWide) {
  std::wstring wide = L"stale";
  EXPECT_TRUE(Utf8ToWide("", wide));
  EXPECT_TRUE(wide.empty());
  EXPECT_TRUE(Utf8ToWide("caf\xC3\xA9 \xF0\x9F\x98\x80", wide));
  // The four UTF-8 bytes at the end become the single element 0x1F600, so wide characters here are
  // 32 bits and no surrogate pair is used.
  EXPECT_EQ(wide, (std::wstring{L'c', L'a', L'f', 0xE9, L' ', 0x1F600}));
  std::string narrow = "stale";
  EXPECT_TRUE(WideToUtf8(wide.c_str(), narrow));
  EXPECT_EQ(narrow, "caf\xC3\xA9 \xF0\x9F\x98\x80");
  // A null input fails and also empties the output, so old text cannot be mistaken for a result.
  EXPECT_FALSE(Utf8ToWide(nullptr, wide));
  EXPECT_TRUE(wide.empty());
  EXPECT_FALSE(WideToUtf8(nullptr, narrow));
  EXPECT_TRUE(narrow.empty());
}

TEST(TextEncoding, StringFormsKeepEmbeddedZerosAndNeverFail) {
  // The explicit length keeps the zero byte, at which a conversion from a plain pointer would
  // stop.
  const std::string withZero("a\0\xC3\xA9", 4);
  std::wstring wide;
  // Both code pages give 0xE9 for the bytes C3 A9, so the ANSI page is treated as UTF-8 here.
  for (int32_t codePage : {kAnsiCodePage, kUtf8CodePage}) {
    EXPECT_TRUE(MultiByteToWide(withZero, wide, codePage));
    EXPECT_EQ(wide, (std::wstring{L'a', L'\0', 0xE9}));
    std::string back;
    EXPECT_TRUE(WideToMultiByte(wide, back, codePage));
    EXPECT_EQ(back, withZero);
  }
  EXPECT_TRUE(MultiByteToWide("x", wide, 1252));  // a code page the system lacks: nothing comes out
  EXPECT_TRUE(wide.empty());
  std::string narrow = "stale";
  EXPECT_TRUE(WideToMultiByte(L"", narrow, kUtf8CodePage));
  EXPECT_TRUE(narrow.empty());
}

}  // namespace

namespace {

// Spaces, tabs and line ends are removed from the right until another character appears. Control
// characters such as 0x1f are kept and also protect the spaces before them.
TEST(TextEdit, TrimRightWideStopsAtTheFirstKeptCharacter) {
  struct Case {
    std::wstring text, trimmed;
  } cases[] = {
      {L"abc \r\n", L"abc"},
      {L"abc\t", L"abc"},
      {L"abc\x1e", L"abc\x1e"},
      {L"a b \x1f ", L"a b \x1f"},
      {L" \r\n", L""},
      {L"", L""},
  };
  for (Case& c : cases) {
    std::wstring text = c.text;
    TrimRightWide(text);
    EXPECT_EQ(text, c.trimmed);
  }
}

// Unlike SplitString, this drops every empty piece, so text made only of delimiters gives an empty
// list.
TEST(TextEdit, SplitWideToListDropsEmptyPieces) {
  EXPECT_EQ(SplitWideToList(L" one  two ", L" "), (std::list<std::wstring>{L"one", L"two"}));
  EXPECT_EQ(SplitWideToList(L"a,b;;c", L",;"), (std::list<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_TRUE(SplitWideToList(L"", L" ").empty());
  EXPECT_TRUE(SplitWideToList(L"   ", L" ").empty());
  EXPECT_EQ(SplitWideToList(L"whole", L""), (std::list<std::wstring>{L"whole"}));
}

// The search goes on behind the inserted text. "xaaaay" has two matches and becomes "xaay", where
// a fresh search would shorten it again; replacing "." with ".." would otherwise never end. An
// empty search text replaces nothing.
TEST(TextEdit, ReplaceAllNeverSearchesInsertedText) {
  std::wstring run = L"xaaaay";
  EXPECT_EQ(ReplaceAllWide(L"aa", L"a", run), 2u);
  EXPECT_EQ(run, L"xaay");

  std::string grow = "a.b.c";
  EXPECT_EQ(ReplaceAllNarrow(".", "..", grow), 2u);
  EXPECT_EQ(grow, "a..b..c");

  std::string same = "abc";
  EXPECT_EQ(ReplaceAllNarrow("", "x", same), 0u);
  EXPECT_EQ(ReplaceAllNarrow("z", "x", same), 0u);
  EXPECT_EQ(same, "abc");
}

// Slashes turn into backslashes, and then each pair becomes one in a single pass. Four backslashes
// therefore leave two, not one.
TEST(TextEdit, ToBackslashPathCollapsesOnePairAtATime) {
  EXPECT_EQ(ToBackslashPath(L"themes/default//main/bg.png"), L"themes\\default\\main\\bg.png");
  EXPECT_EQ(ToBackslashPath(L"a\\\\\\\\b"), L"a\\\\b");
  EXPECT_EQ(ToBackslashPath(L"../public/x.png"), L"..\\public\\x.png");
  EXPECT_EQ(ToBackslashPath(L""), L"");
}

}  // namespace
