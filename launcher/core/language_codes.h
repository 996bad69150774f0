// The launcher's 18 languages. A language is chosen by its index (EnvConfig::languageType);
// its code names the language file ("lang/" + code + ".ini") and the per-language members of
// the theme configuration, its name key is the text the settings window shows for it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

inline constexpr int32_t kLanguageCount = 18;

inline constexpr const char* LanguageCodes[kLanguageCount] = {
    "en", "zh_CN", "ja", "ko", "zh_TW", "vi", "fr", "id", "it", "es", "tr", "th", "pt_BR", "ar", "ru", "de", "pl", "ms",
};

inline constexpr const char* LanguageNameKeys[kLanguageCount] = {
    "STRING_LANG_ENGLAND",    "STRING_LANG_CHINA",      "STRING_LANG_JAPANESE",   "STRING_LANG_KOREAN",
    "STRING_LANG_TAIWAN",     "STRING_LANG_VIETNAMESE", "STRING_LANG_FRENCH",     "STRING_LANG_INDONESIAN",
    "STRING_LANG_ITALIAN",    "STRING_LANG_SPAISH",     "STRING_LANG_TURKIC",     "STRING_LANG_THAI",
    "STRING_LANG_PORTGUESE",  "STRING_LANG_ARABIC",     "STRING_LANG_RUSSIAN",    "STRING_LANG_GERMAN",
    "STRING_LANG_POLISH",     "STRING_LANG_MALAY",
};

// Japanese is not offered: a Japanese choice (stored, from the user's locale or from the
// command line) starts in Vietnamese, while the settings file keeps what was written.
inline constexpr int32_t kJapaneseLanguage = 2;
inline constexpr int32_t kVietnameseLanguage = 5;
// Turkish puts the percent sign before the number; Arabic reads from right to left.
inline constexpr int32_t kTurkishLanguage = 10;
inline constexpr int32_t kArabicLanguage = 13;

// The code and name key of an index; an index outside 0..17 counts as 0 ("en").
const char* LanguageCodeAt(int32_t index);
const char* LanguageNameKeyAt(int32_t index);

// The index of a code (exact, case-sensitive), or -1 when it is not one of the 18.
int32_t LanguageIndexOfCode(const std::string& code);

// The language of a first run, from the user's locale identifier; 0 ("en") for every
// identifier the launcher has no language for.
int32_t FirstRunLanguage(LCID locale);

// The index a run uses for a chosen one (Japanese becomes Vietnamese).
int32_t LanguageInUse(int32_t chosen);
