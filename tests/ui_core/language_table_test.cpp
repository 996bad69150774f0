/*
 * Checks how language files are read, from the inside out: first one line, then the trimming and
 * splitting of raw bytes, then the LanguageTable built on them. A load replaces the strings and
 * drops the overrides, ParseLines adds to what is there, and SetOverride works only on keys
 * already loaded, so it has to follow the load. Results are read through Text, TextUtf8 or a
 * Snapshot. The file tests write their input into the working directory first.
 */
#include "ui/core/language_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace {

using ui::LanguageTable;

// A run of blanks and equals signs counts as one separator, so "==" is accepted, but a second
// separator after the text has begun refuses the whole line instead of cutting it. A semicolon
// refuses a line even inside the key. A refused line leaves key and text empty.
TEST(LanguageLines, FollowTheTableRules) {
  struct Case {
    const wchar_t* line;
    bool entry;
    const wchar_t* key;
    const wchar_t* text;
  } cases[] = {
      {L"STRING_A = Text", true, L"STRING_A", L"Text"},
      {L"STRING_A\t=\tText  \r", true, L"STRING_A", L"Text"},
      {L"STRING_A == Text", true, L"STRING_A", L"Text"},
      {L"STRING_A=Text with spaces", true, L"STRING_A", L"Text with spaces"},
      {L"STRING_A = a = b", false, L"", L""},
      {L"STRING_A = \t =", false, L"", L""},
      {L"= \t = text", false, L"", L""},
      {L"STRING_A =", false, L"", L""},
      {L"= Text", false, L"", L""},
      {L"STRING_A Text", false, L"", L""},
      {L"STRING;A = Text", false, L"", L""},
      {L"; STRING_A = Text", false, L"", L""},
      {L"", false, L"", L""},
  };
  for (const Case& c : cases) {
    std::wstring key;
    std::wstring text;
    EXPECT_EQ(ui::ParseLanguageLine(c.line, key, text), c.entry) << c.line;
    EXPECT_EQ(key, c.key) << c.line;
    EXPECT_EQ(text, c.text) << c.line;
  }
}

TEST(LanguageLines, TrimBlanksAndControlCharactersButNot30And31) {
  // From the end, 0x1D and the blank are removed, then 0x1F stops the trimming although it is a
  // control character too.
  EXPECT_EQ(ui::TrimLanguageText(L" \t\r\n\x01text\x1F \x1D"), L"text\x1F");
  EXPECT_EQ(ui::TrimLanguageText(L"\x1E x \x1E"), L"\x1E x \x1E");
  EXPECT_EQ(ui::TrimLanguageText(L"  "), L"");
}

TEST(LanguageLines, SplitAtLineFeedsAndZeroBytesAfterAByteOrderMark) {
  using namespace std::string_literals;
  // The s suffix makes a std::string of the full length; as a plain literal the text would end at
  // the zero byte. Lines with nothing but blanks are dropped, and the lone 0xFF, which is not
  // valid UTF-8, becomes U+FFFD.
  const std::string bytes = "\xEF\xBB\xBF" "a=1\r\n\n  \nb=2\0c=3\n\xFF=x"s;
  EXPECT_EQ(ui::SplitLanguageLines(bytes),
            (std::vector<std::wstring>{L"a=1", L"b=2", L"c=3", L"\xFFFD=x"}));
}

// The file holds a backslash and a letter where the text has a line break; the lookup returns the
// real characters. Format marks such as %ls pass through unchanged, and an unknown or empty key
// gives an empty text.
TEST(LanguageTable, ReadsTextsAsTheyAreAskedFor) {
  LanguageTable table;
  table.LoadMemory(
      "; a comment = with an equals sign\n"
      "STRING_A = first\n"
      "STRING_A = last\n"
      "STRING_LINES = one\\r\\ntwo\\nthree\n"
      "STRING_FORMAT = Speed: %ls/S\n");
  EXPECT_EQ(table.Text(L"STRING_A"), L"last") << "a key defined twice takes its last line";
  EXPECT_EQ(table.Text(L"STRING_LINES"), L"one\r\ntwo\nthree");
  EXPECT_EQ(table.TextUtf8("STRING_LINES"), "one\r\ntwo\nthree");
  EXPECT_EQ(table.Text(L"STRING_FORMAT"), L"Speed: %ls/S");
  EXPECT_EQ(table.Text(L"STRING_MISSING"), L"");
  EXPECT_EQ(table.Text(L""), L"");
  EXPECT_EQ(table.TextUtf8(""), "");
}

TEST(LanguageTable, OverridesReplaceOnlyTextsTheFileDefines) {
  LanguageTable table;
  table.LoadMemory("STRING_TITLE = Corvanth\nSTRING_OTHER = x\n");
  // The literal is split because a hex escape would otherwise take in the following "d" as another
  // digit. The escaped line feed is resolved in an override just as in a file.
  table.SetOverride(L"STRING_TITLE", L"Corvanth \x00C9" L"dition\\n2");
  table.SetOverride(L"STRING_NOT_IN_FILE", L"ignored");
  EXPECT_EQ(table.Text(L"STRING_TITLE"), L"Corvanth \x00C9" L"dition\n2");
  EXPECT_EQ(table.TextUtf8("STRING_TITLE"), "Corvanth \xC3\x89" "dition\n2");
  EXPECT_EQ(table.Text(L"STRING_NOT_IN_FILE"), L"");
  EXPECT_EQ(table.Text(L"STRING_OTHER"), L"x");
  // A load drops the overrides.
  table.LoadMemory("STRING_TITLE = Corvanth\n");
  EXPECT_EQ(table.Text(L"STRING_TITLE"), L"Corvanth");
}

TEST(LanguageTable, CrLfAndLfFilesGiveTheSameTable) {
  testsupport::WriteFileBytes("crlf.ini", "STRING_A = a\r\nSTRING_B = b\r\n");
  testsupport::WriteFileBytes("lf.ini", "STRING_A = a\nSTRING_B = b\n");
  LanguageTable crlf;
  LanguageTable lf;
  ASSERT_TRUE(crlf.LoadFile(L"crlf.ini"));
  ASSERT_TRUE(lf.LoadFile(L"lf.ini"));
  // Comparing the whole maps would show a carriage return left on a value. The size check after it
  // rules out that both are equal only because they are empty.
  EXPECT_EQ(crlf.Snapshot()->strings, lf.Snapshot()->strings);
  EXPECT_EQ(lf.Snapshot()->strings.size(), 2u);
}

// If the mark were kept, it would become part of the first key and STRING_FIRST would not be
// found. Files and memory are both tried.
TEST(LanguageTable, AByteOrderMarkDoesNotHideTheFirstKey) {
  testsupport::WriteFileBytes("bom.ini", "\xEF\xBB\xBFSTRING_FIRST = first\nSTRING_SECOND = second\n");
  LanguageTable table;
  ASSERT_TRUE(table.LoadFile(L"bom.ini"));
  EXPECT_EQ(table.Text(L"STRING_FIRST"), L"first");
  table.LoadMemory("\xEF\xBB\xBFSTRING_FIRST = from memory\n");
  EXPECT_EQ(table.Text(L"STRING_FIRST"), L"from memory");
}

TEST(LanguageTable, ALongLineIsReadWhole) {
  const std::string text(10000, 'x');
  testsupport::WriteFileBytes("long.ini", "STRING_LONG = " + text + "\nSTRING_AFTER = after\n");
  LanguageTable table;
  ASSERT_TRUE(table.LoadFile(L"long.ini"));
  EXPECT_EQ(table.Text(L"STRING_LONG"), std::wstring(text.begin(), text.end()));
  EXPECT_EQ(table.Text(L"STRING_AFTER"), L"after");
  EXPECT_EQ(table.Snapshot()->strings.size(), 2u) << "no piece of the long line becomes an entry of its own";
}

TEST(LanguageTable, AMissingFileEmptiesTheTable) {
  LanguageTable table;
  table.LoadMemory("STRING_A = a\n");
  table.SetOverride(L"STRING_A", L"b");
  // A failed load reports false but still discards the earlier strings and overrides, so no text
  // of the previous language remains.
  EXPECT_FALSE(table.LoadFile(L"missing.ini"));
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_TRUE(table.Snapshot()->overrides.empty());
}

TEST(LanguageTable, ParseLinesAddsToWhatIsLoaded) {
  LanguageTable table;
  EXPECT_FALSE(table.ParseLines({}));
  table.LoadMemory("STRING_A = a\n");
  // One new key, one replaced key and one line that is no entry: the last is passed over without
  // turning the result to false. An empty list, as above, does give false.
  EXPECT_TRUE(table.ParseLines({L"STRING_B = b", L"STRING_A = changed", L"not an entry"}));
  EXPECT_EQ(table.Text(L"STRING_A"), L"changed");
  EXPECT_EQ(table.Text(L"STRING_B"), L"b");
  table.Clear();
  EXPECT_TRUE(table.IsEmpty());
}

TEST(LanguageTable, ASnapshotStaysWhatItWasAcrossAReload) {
  LanguageTable table;
  table.LoadMemory("STRING_A = English\n");
  // The held snapshot keeps its own strings, so a reader can finish with it while the table has
  // already moved on to the next load.
  const auto held = table.Snapshot();
  table.LoadMemory("STRING_A = Tiếng Việt\n");
  EXPECT_EQ(held->Text(L"STRING_A"), L"English");
  // The narrow literal above has to reach the table as UTF-8 for these code points to come out.
  EXPECT_EQ(table.Text(L"STRING_A"), L"Ti\x1EBFng Vi\x1EC7t");
}

TEST(LanguageTable, KeepsTheLanguageCodeForEveryThread) {
  LanguageTable table;
  EXPECT_EQ(table.Language(), L"");
  table.SetLanguage(L"vi");
  EXPECT_EQ(table.Language(), L"vi");
}

}  // namespace
