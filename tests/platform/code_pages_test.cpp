/*
 * Converts text between bytes and wide characters in both directions and checks the counts, the
 * contents and the errors. The ANSI code page is expected to give the same results as UTF-8, and a
 * wide character holds a whole code point, so the emoji takes one element. A failed call returns
 * 0, and its reason is read from GetLastError before the next call can replace it.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

const char kUtf8[] = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // a, e acute, a CJK sign, an emoji
const wchar_t kWide[] = {L'a', 0xE9, 0x4E2D, 0x1F600, 0};

TEST(CodePages, Utf8AndAnsiConvertOneCodePointPerWideCharacter) {
  for (UINT codePage : {CP_UTF8, CP_ACP}) {
    SCOPED_TRACE(codePage);
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, kUtf8, -1, nullptr, 0), 5);  // with the terminator
    wchar_t wide[8] = {};
    ASSERT_EQ(MultiByteToWideChar(codePage, 0, kUtf8, -1, wide, 8), 5);
    EXPECT_EQ(std::wstring(wide), kWide);
    // An explicit length of 4 leaves the terminator out: 1 + 2 + 3 + 4 = 10 bytes. The call with
    // -1 below counts it too and gives 11.
    EXPECT_EQ(WideCharToMultiByte(codePage, 0, kWide, 4, nullptr, 0, nullptr, nullptr), 10);  // no terminator
    char narrow[16] = {};
    ASSERT_EQ(WideCharToMultiByte(codePage, 0, kWide, -1, narrow, 16, nullptr, nullptr), 11);
    EXPECT_EQ(std::string(narrow), kUtf8);
  }
}

TEST(CodePages, FailuresAreReportedAsOnWindows) {
  wchar_t wide[2];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, kUtf8, -1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "x", 1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "x", 0, wide, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  BOOL usedDefault = TRUE;
  char narrow[8];
  // UTF-8 can encode any character, so asking whether a default was used is an error there. CP_ACP
  // accepts the question, although it converts alike, and must overwrite the initial TRUE.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"x", 1, narrow, 8, nullptr, &usedDefault), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"x", 1, narrow, 8, nullptr, &usedDefault), 1);
  EXPECT_FALSE(usedDefault);
}

TEST(CodePages, MalformedInputIsReplacedOrRefusedOnRequest) {
  // The literal is split because "\xFFb" would be read as one longer hex escape.
  const char bad[] = "a\xFF" "b";
  wchar_t wide[8] = {};
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, bad, 3, wide, 8), 3);
  EXPECT_EQ(std::wstring(wide, 3), (std::wstring{L'a', 0xFFFD, L'b'}));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, 3, wide, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  // A UTF-8 encoded U+FFFD is valid text.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xEF\xBF\xBD", 3, wide, 8), 1);

  const wchar_t loneSurrogate[] = {L'a', 0xD800, 0};
  char narrow[16] = {};
  // One byte for 'a', three for U+FFFD in place of the surrogate, and the terminator make 5.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, loneSurrogate, -1, narrow, 16, nullptr, nullptr), 5);
  EXPECT_EQ(std::string(narrow), "a\xEF\xBF\xBD");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, loneSurrogate, -1, narrow, 16, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  // A UTF-16 pair arriving in wide text is joined into one character.
  const wchar_t pair[] = {0xD83D, 0xDE00, 0};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, pair, -1, narrow, 16, nullptr, nullptr), 5);
  EXPECT_EQ(std::string(narrow), "\xF0\x9F\x98\x80");
}

}  // namespace
