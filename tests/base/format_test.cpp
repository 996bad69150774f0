/*
 * Pins down text formatting and placeholder filling. FormatWide interprets printf-style directives
 * by the Windows rules and checks them against the arguments it really got, whereas the two Fill
 * functions put a value into a text and treat everything else in it as plain characters. Most
 * tests are tables that pair an input or a finished result with the expected text.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatWide, FollowsTheWindowsConventionsForATableOfFormats) {
  const std::wstring wide = L"wide";
  const std::string narrow = "n\xC3\xA9";
  const wchar_t* nullText = nullptr;
  int value = 42;
  // The first field already holds the result, since FormatWide runs while the table is built.
  // Integers are cut to the size the directive names: %hd turns 70000 into 70000 - 65536 = 4464,
  // and %hhu turns 300 into 300 - 256 = 44. Narrow text is decoded as UTF-8, so C3 A9 becomes the
  // single character 00E9.
  struct Case {
    std::wstring formatted;
    std::wstring expected;
  } cases[] = {
      {FormatWide(L"%s\\%s", L".", L"save"), L".\\save"},
      {FormatWide(L"%ls/%ws/%s", wide, wide.c_str(), std::wstring_view(wide)), L"wide/wide/wide"},
      {FormatWide(L"%S|%hs|%s", narrow, narrow.c_str(), narrow), L"n\x00E9|n\x00E9|n\x00E9"},
      {FormatWide(L"[%6s][%-6s][%.2s]", L"ab", L"ab", L"abc"), L"[    ab][ab    ][ab]"},
      {FormatWide(L"%s", nullText), L"(null)"},
      {FormatWide(L"%02d:%02d:%02d", 1, 2, 5), L"01:02:05"},
      {FormatWide(L"%d %i %5d|%-5d|%+d", -3, 7, 42, 42, 42), L"-3 7    42|42   |+42"},
      {FormatWide(L"%u %x %X %o %#x", -1, 255, 255u, 8, 255), L"4294967295 ff FF 10 0xff"},
      {FormatWide(L"%lld %llu %I64d", -5000000000LL, 18446744073709551615ull, 5000000000LL),
       L"-5000000000 18446744073709551615 5000000000"},
      {FormatWide(L"%hd %hhu", 70000, 300), L"4464 44"},
      {FormatWide(L"%5.2fG", 4.0), L" 4.00G"},
      {FormatWide(L"%.3f %e %g", 1.5, 1234.5, 0.0001), L"1.500 1.234500e+03 0.0001"},
      {FormatWide(L"%5.2f%% (%ls/%ls)", 42.5, L" 1.20G", L" 2.65G"), L"42.50% ( 1.20G/ 2.65G)"},
      {FormatWide(L"%%%d", 42), L"%42"},
      {FormatWide(L"%c%c%C", L'\x4E2D', 'a', 'b'), L"\x4E2D" L"ab"},
      {FormatWide(L"%*d|%-*d|%.*s", 4, 7, 3, 7, 2, L"xyz"), L"   7|7  |xy"},
      {FormatWide(L"%p", reinterpret_cast<void*>(0xABC)), L"0000000000000ABC"},
      {FormatWide(L"%n%d", &value, 5), L"5"},
      // Directives without a fitting argument are written as they stand.
      {FormatWide(L"%d and %s", L"text", 5), L"%d and %s"},
      {FormatWide(L"%s %s", L"one"), L"one %s"},
      {FormatWide(L"%f", 3), L"%f"},
      {FormatWide(L"50%"), L"50%"},
      {FormatWide(L"%q", 1), L"%q"},
      {FormatWide(L"plain"), L"plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.formatted, c.expected);
  // %n still uses up its argument, which is why the %d after it prints 5.
  EXPECT_EQ(value, 42) << "%n writes nothing";
}

TEST(FormatWide, LongTextsComeBackWholeAndOverlongOnesEmpty) {
  // The lengths around 1024 would expose a fixed buffer that cuts the text or is one character
  // short.
  for (size_t length : {1023, 1024, 1025, 5000, 100000}) {
    const std::wstring text(length, L'x');
    EXPECT_EQ(FormatWide(L"%s", text), text) << length;
    EXPECT_EQ(FormatWide(text.c_str()), text) << length;
  }
  // The longest result is 2^25 - 1 = 33554431 characters. The limit applies to the whole text, so
  // "a" plus a field of 33554431 is one too many and yields an empty string, not a cut one.
  EXPECT_EQ(FormatWide(L"%33554431s", L"x").size(), 33554431u);
  EXPECT_EQ(FormatWide(L"%33554432s", L"x"), L"");
  EXPECT_EQ(FormatWide(L"a%33554431d", 1), L"");
  EXPECT_EQ(FormatWide(L"%2147483647d", 1), L"");
}

TEST(FillTextPlaceholder, ReplacesTheOnePlaceholderAndCopiesEverythingElse) {
  struct Case {
    std::wstring text;
    std::wstring filled;
  } cases[] = {
      {L"Current version: %s", L"Current version: 1.0.0"},
      {L"Need %ls of space", L"Need 1.0.0 of space"},
      {L"%S|%hs|%ws", L"1.0.0|%hs|%ws"},
      {L"%d%% %s %n %x", L"%d%% 1.0.0 %n %x"},
      {L"100%%s done %s", L"100%%s done 1.0.0"},
      {L"no placeholder %", L"no placeholder %"},
      {L"", L""},
  };
  // The first string directive is filled and later ones stay. "%%" is skipped as a pair, so the
  // "%s" inside "100%%s" is not taken for a placeholder.
  for (const Case& c : cases) EXPECT_EQ(FillTextPlaceholder(c.text, L"1.0.0"), c.filled);
  EXPECT_EQ(FillTextPlaceholder(L"%s", L"%s %d"), L"%s %d") << "the value is never read as a format";
}

TEST(FillNamedPlaceholder, ReplacesEveryOccurrenceAndNeverTheInsertedValue) {
  struct Case {
    std::wstring text;
    std::wstring filled;
  } cases[] = {
      {L"{p1} needs {p2}, {p1}!", L"C needs {p2}, C!"},
      {L"{p1}{p1}", L"CC"},
      {L"{p1", L"{p1"},
      {L"%s {p1} %n", L"%s C %n"},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(FillNamedPlaceholder(c.text, L"{p1}", L"C"), c.filled) << c.text;
  // An inserted value may look like another placeholder. It stays here, but filling {p1} in this
  // result afterwards would replace both, so the order of fills matters.
  EXPECT_EQ(FillNamedPlaceholder(L"{p2} on {p1}", L"{p2}", L"{p1}"), L"{p1} on {p1}");
}

}  // namespace
