/*
 * Translates between language indexes, codes, name keys and Windows locale identifiers. The
 * lookups by index replace a bad index by 0, while the search by code reports a miss as -1, so
 * callers must test for it before treating the result as a language.
 */
#include "launcher/core/language_codes.h"

namespace {

struct LocaleLanguage {
  LCID locale;
  int32_t language;
};

// Locale identifiers (sort variants included where they are their own identifier) and the
// language each one starts a first run in.
constexpr LocaleLanguage kLocaleLanguages[] = {
    {0x0804, 1},  {0x20804, 1},
    {0x0411, 2},
    {0x0412, 3},
    {0x0404, 4},  {0x0C04, 4},  {0x1004, 4},  {0x1404, 4},  {0x30404, 4},
    {0x042A, 5},
    {0x040C, 6},
    {0x0421, 7},
    {0x0410, 8},  {0x0810, 8},
    {0x040A, 9},  {0x080A, 9},  {0x0C0A, 9},  {0x100A, 9},  {0x140A, 9},  {0x180A, 9},  {0x1C0A, 9},
    {0x200A, 9},  {0x240A, 9},  {0x280A, 9},  {0x2C0A, 9},  {0x300A, 9},  {0x340A, 9},  {0x380A, 9},
    {0x3C0A, 9},  {0x400A, 9},  {0x440A, 9},  {0x480A, 9},  {0x4C0A, 9},  {0x500A, 9},
    {0x041F, 10},
    {0x041E, 11},
    {0x0416, 12}, {0x0816, 12},
    {0x0801, 13}, {0x0C01, 13}, {0x1001, 13}, {0x1401, 13}, {0x1801, 13}, {0x2C01, 13}, {0x3001, 13},
    {0x3401, 13}, {0x3801, 13}, {0x3C01, 13},
    {0x0419, 14},
    {0x0407, 15}, {0x0807, 15}, {0x0C07, 15}, {0x1007, 15}, {0x1407, 15}, {0x10407, 15},
    {0x0415, 16},
    {0x043E, 17}, {0x083E, 17},
};

// Both index lookups go through this, so a stored 18 or -1 reads entry 0 instead of memory outside
// the arrays.
int32_t IndexInRange(int32_t index) { return index >= 0 && index < kLanguageCount ? index : 0; }

}  // namespace

const char* LanguageCodeAt(int32_t index) { return LanguageCodes[IndexInRange(index)]; }

const char* LanguageNameKeyAt(int32_t index) { return LanguageNameKeys[IndexInRange(index)]; }

int32_t LanguageIndexOfCode(const std::string& code) {
  for (int32_t index = 0; index < kLanguageCount; ++index) {
    if (code == LanguageCodes[index]) return index;
  }
  return -1;
}

int32_t FirstRunLanguage(LCID locale) {
  // The whole identifier has to match, not only its primary language: 0x040C gives 6, but 0x0C0C,
  // also French, is not listed and gives 0.
  for (const LocaleLanguage& entry : kLocaleLanguages) {
    if (entry.locale == locale) return entry.language;
  }
  return 0;
}

// An index out of range passes through unchanged; LanguageCodeAt and LanguageNameKeyAt deal with
// it.
int32_t LanguageInUse(int32_t chosen) { return chosen == kJapaneseLanguage ? kVietnameseLanguage : chosen; }
