#include "ui/core/text_direction.h"

#include <array>
#include <cstdint>

#include "ui/core/language_table.h"

namespace ui {
namespace {

// Languages written right to left, by their ISO 639 codes.
constexpr std::array<std::wstring_view, 12> kRightToLeftLanguages = {
    L"ar", L"ckb", L"dv", L"fa", L"he", L"iw", L"ps", L"sd", L"syr", L"ug", L"ur", L"yi"};

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Code points of the right-to-left scripts and marks.
bool IsRightToLeftCodePoint(uint32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) ||    // Hebrew, Arabic, Syriac, Thaana, NKo, Samaritan, Mandaic
         c == 0x200F || c == 0x202B || c == 0x202E || c == 0x2067 ||  // RLM, RLE, RLO, RLI
         (c >= 0xFB1D && c <= 0xFDFF) ||    // Hebrew and Arabic presentation forms A
         (c >= 0xFE70 && c <= 0xFEFF) ||    // Arabic presentation forms B
         (c >= 0x10800 && c <= 0x10FFF) ||  // historic right-to-left scripts
         (c >= 0x1E800 && c <= 0x1EFFF);    // Adlam, Arabic mathematical letters
}

}  // namespace

bool IsRightToLeftLanguage(std::wstring_view code) {
  // The language part: up to the first "_" or "-" ("fa_IR", "he-IL").
  const size_t end = code.find_first_of(L"_-");
  const std::wstring_view language = code.substr(0, end);
  for (std::wstring_view known : kRightToLeftLanguages) {
    if (known.size() != language.size()) continue;
    bool same = true;
    for (size_t i = 0; i < known.size() && same; ++i) same = Lower(language[i]) == known[i];
    if (same) return true;
  }
  return false;
}

bool IsRightToLeftUi() { return LanguageTable::Instance().IsRightToLeft(); }

bool HasRightToLeftLetters(std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    if constexpr (sizeof(wchar_t) == 2) {
      // A surrogate pair of UTF-16 is one code point.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
        const uint32_t low = static_cast<uint32_t>(text[i + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
    }
    if (IsRightToLeftCodePoint(c)) return true;
  }
  return false;
}

}  // namespace ui
