/*
 * Pins the mapping between language indexes, codes and name keys, and the choice of a first
 * language from a Windows locale. FirstRunLanguage yields an index, LanguageInUse may replace it,
 * and LanguageCodeAt turns it into a code.
 */
#include <gtest/gtest.h>

#include <string>

#include "launcher/core/language_codes.h"

namespace {

TEST(LanguageCodes, AnIndexOutsideTheTableMeansEnglish) {
  struct Case {
    int32_t index;
    const char* code;
    const char* nameKey;
  };
  const Case cases[] = {
      {0, "en", "STRING_LANG_ENGLAND"},     {2, "ja", "STRING_LANG_JAPANESE"}, {5, "vi", "STRING_LANG_VIETNAMESE"},
      {6, "fr", "STRING_LANG_FRENCH"},      {12, "pt_BR", "STRING_LANG_PORTGUESE"}, {17, "ms", "STRING_LANG_MALAY"},
      {18, "en", "STRING_LANG_ENGLAND"},    {-1, "en", "STRING_LANG_ENGLAND"},  {INT32_MIN, "en", "STRING_LANG_ENGLAND"},
      {INT32_MAX, "en", "STRING_LANG_ENGLAND"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(LanguageCodeAt(c.index), c.code) << c.index;
    EXPECT_STREQ(LanguageNameKeyAt(c.index), c.nameKey) << c.index;
  }
}

TEST(LanguageCodes, ACodeIsFoundOnlyExactly) {
  EXPECT_EQ(LanguageIndexOfCode("fr"), 6);
  EXPECT_EQ(LanguageIndexOfCode("zh_TW"), 4);
  EXPECT_EQ(LanguageIndexOfCode("ms"), 17);
  for (const char* code : {"FR", "xx", "", "zh", "zh-TW", "fr "}) EXPECT_EQ(LanguageIndexOfCode(code), -1) << code;
}

TEST(LanguageCodes, JapaneseStartsInVietnamese) {
  // Index 2 becomes 5, while 18 and -1 come back unchanged although they lie outside the table:
  // the fallback to English belongs to the lookups.
  EXPECT_EQ(LanguageInUse(2), 5);
  for (int32_t index : {0, 1, 3, 5, 17, 18, -1}) EXPECT_EQ(LanguageInUse(index), index);
}

TEST(FirstRunLanguage, FollowsTheUsersLocale) {
  struct Case {
    LCID locale;
    int32_t language;
  };
  // An LCID holds the primary language in its low 10 bits, the region above them and a sort order
  // from bit 16. The sort order makes no difference here: 0x20804 gives 1 as 0x0804 does. The
  // region may: 0x040C gives 6 but 0x080C gives 0, while 0x0410 and 0x0810 both give 8.
  const Case cases[] = {
      {0x0409, 0},  {0x0809, 0},  {0x0804, 1},  {0x20804, 1}, {0x1004, 4},  {0x0411, 2},  {0x0412, 3},
      {0x0404, 4},  {0x0C04, 4},  {0x30404, 4}, {0x042A, 5},  {0x040C, 6},  {0x080C, 0},  {0x0421, 7},
      {0x0410, 8},  {0x0810, 8},  {0x040A, 9},  {0x0C0A, 9},  {0x500A, 9},  {0x540A, 0},  {0x041F, 10},
      {0x041E, 11}, {0x0416, 12}, {0x0816, 12}, {0x0801, 13}, {0x3C01, 13}, {0x0401, 0},  {0x1C01, 0},
      {0x2001, 0},  {0x2401, 0},  {0x2801, 0},  {0x4001, 0},  {0x0419, 14}, {0x0407, 15}, {0x10407, 15},
      {0x1407, 15}, {0x0415, 16}, {0x043E, 17}, {0x083E, 17}, {0x1000, 0},  {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstRunLanguage(c.locale), c.language) << std::hex << c.locale;
}

}  // namespace
