// Locales. The user's locale is the process locale as POSIX names it ("ja_JP.UTF-8"); the
// table below gives the Windows identifier of each language and territory the launcher may
// meet, the first entry of a language being its main one (used when no territory is named).
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/machine_overrides.h"

namespace {

// One row serves both directions: a locale name to its identifier, and an identifier back to its
// two codes.
struct KnownLocale {
  const char* language;  // ISO 639-1
  const char* country;   // ISO 3166-1 alpha-2
  LCID id;
};

constexpr LCID kUnitedStatesEnglish = 0x0409;

// Order matters within a language: "pt" alone gives Brazil's 0x0416 because that row comes before
// Portugal's. Identifiers must stay unique, since FindKnownLocale stops at the first match, and
// the codes must be ASCII, since CopyAnswer widens them char by char.
constexpr KnownLocale kKnownLocales[] = {
    {"en", "US", 0x0409}, {"en", "GB", 0x0809}, {"en", "AU", 0x0C09}, {"en", "CA", 0x1009},
    {"en", "NZ", 0x1409}, {"en", "IE", 0x1809}, {"en", "ZA", 0x1C09}, {"en", "PH", 0x3409},
    {"en", "IN", 0x4009}, {"en", "MY", 0x4409}, {"en", "SG", 0x4809},
    {"zh", "CN", 0x0804}, {"zh", "TW", 0x0404}, {"zh", "HK", 0x0C04}, {"zh", "SG", 0x1004},
    {"zh", "MO", 0x1404},
    {"ja", "JP", 0x0411},
    {"ko", "KR", 0x0412},
    {"vi", "VN", 0x042A},
    {"fr", "FR", 0x040C}, {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C}, {"fr", "CH", 0x100C},
    {"fr", "LU", 0x140C}, {"fr", "MC", 0x180C},
    {"id", "ID", 0x0421},
    {"it", "IT", 0x0410}, {"it", "CH", 0x0810},
    {"es", "ES", 0x0C0A}, {"es", "MX", 0x080A}, {"es", "GT", 0x100A}, {"es", "CR", 0x140A},
    {"es", "PA", 0x180A}, {"es", "DO", 0x1C0A}, {"es", "VE", 0x200A}, {"es", "CO", 0x240A},
    {"es", "PE", 0x280A}, {"es", "AR", 0x2C0A}, {"es", "EC", 0x300A}, {"es", "CL", 0x340A},
    {"es", "UY", 0x380A}, {"es", "PY", 0x3C0A}, {"es", "BO", 0x400A}, {"es", "SV", 0x440A},
    {"es", "HN", 0x480A}, {"es", "NI", 0x4C0A}, {"es", "PR", 0x500A}, {"es", "US", 0x540A},
    {"tr", "TR", 0x041F},
    {"th", "TH", 0x041E},
    {"pt", "BR", 0x0416}, {"pt", "PT", 0x0816},
    {"ar", "SA", 0x0401}, {"ar", "IQ", 0x0801}, {"ar", "EG", 0x0C01}, {"ar", "LY", 0x1001},
    {"ar", "DZ", 0x1401}, {"ar", "MA", 0x1801}, {"ar", "TN", 0x1C01}, {"ar", "OM", 0x2001},
    {"ar", "YE", 0x2401}, {"ar", "SY", 0x2801}, {"ar", "JO", 0x2C01}, {"ar", "LB", 0x3001},
    {"ar", "KW", 0x3401}, {"ar", "AE", 0x3801}, {"ar", "BH", 0x3C01}, {"ar", "QA", 0x4001},
    {"ru", "RU", 0x0419},
    {"de", "DE", 0x0407}, {"de", "CH", 0x0807}, {"de", "AT", 0x0C07}, {"de", "LU", 0x1007},
    {"de", "LI", 0x1407},
    {"pl", "PL", 0x0415},
    {"ms", "MY", 0x043E}, {"ms", "BN", 0x083E},
    {"nl", "NL", 0x0413}, {"nl", "BE", 0x0813},
    {"sv", "SE", 0x041D}, {"da", "DK", 0x0406}, {"fi", "FI", 0x040B}, {"nb", "NO", 0x0414},
    {"cs", "CZ", 0x0405}, {"hu", "HU", 0x040E}, {"el", "GR", 0x0408}, {"he", "IL", 0x040D},
    {"uk", "UA", 0x0422}, {"ro", "RO", 0x0418}, {"hi", "IN", 0x0439},
};

// The POSIX name the process runs under: the test override, else LC_ALL, else LANG.
std::string ProcessLocaleName() {
  if (std::optional<std::string> name = platform::UserLocaleOverride()) return *name;
  for (const char* variable : {"LC_ALL", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to an empty string counts as unset, so an empty LC_ALL still lets LANG
    // decide.
    if (value && *value) return value;
  }
  return std::string();
}

// "language[_territory][.codeset][@modifier]" -> its identifier.
LCID IdentifierOfLocaleName(std::string_view name) {
  // Cuts at the first "." or "@", so "ja_JP.UTF-8" becomes "ja_JP"; with neither present the whole
  // name is kept.
  name = name.substr(0, name.find_first_of(".@"));
  // The empty name covers a process with no locale set at all.
  if (name.empty() || name == "C" || name == "POSIX") return kUnitedStatesEnglish;
  const size_t separator = name.find('_');
  const std::string_view language = name.substr(0, separator);
  const std::string_view country =
      separator == std::string_view::npos ? std::string_view() : name.substr(separator + 1);
  for (const KnownLocale& known : kKnownLocales) {
    // The match is exact and case-sensitive. "fr_CA" gives 0x0C0C, but "ja_US" matches no row,
    // because a named territory is not dropped in favour of the language's main one.
    if (language == known.language && (country.empty() || country == known.country)) return known.id;
  }
  // No row has this identifier, so GetLocaleInfoW for the default locale then fails with
  // ERROR_INVALID_PARAMETER.
  return LOCALE_CUSTOM_UNSPECIFIED;
}

// The entry of an identifier; its sort part (above the low 16 bits) does not matter.
const KnownLocale* FindKnownLocale(LCID id) {
  // Both defaults mean the process locale here. They must be replaced before the search, as
  // neither is in the table.
  if (id == LOCALE_USER_DEFAULT || id == LOCALE_SYSTEM_DEFAULT) id = GetUserDefaultLCID();
  for (const KnownLocale& known : kKnownLocales) {
    // The mask turns 0x00010411, Japanese with another sort order, into 0x0411.
    if (known.id == (id & 0xFFFF)) return &known;
  }
  return nullptr;
}

// Returns the length with the terminating null, so "ja" needs 3. Capacity 0 only asks for that
// length and leaves the buffer alone; one that is too small gets 0 and nothing is written.
int CopyAnswer(const char* text, LPWSTR buffer, int capacity) {
  const int needed = static_cast<int>(std::char_traits<char>::length(text)) + 1;
  if (capacity == 0) return needed;
  if (capacity < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int i = 0; i < needed; ++i) buffer[i] = static_cast<WCHAR>(text[i]);
  return needed;
}

}  // namespace

// Worked out afresh on each call, so a changed override or environment can change the answer.
LCID WINAPI GetUserDefaultLCID(void) { return IdentifierOfLocaleName(ProcessLocaleName()); }

int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
  // A null buffer is allowed only with size 0, which lets CopyAnswer write without checking the
  // pointer.
  if (cchData < 0 || (cchData > 0 && !lpLCData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // This flag makes no difference, as the answers come from the fixed table. Other flag bits stay
  // in and make the type check below fail.
  const LCTYPE type = LCType & ~static_cast<LCTYPE>(LOCALE_NOUSEROVERRIDE);
  if (type != LOCALE_SISO639LANGNAME && type != LOCALE_SISO3166CTRYNAME) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const KnownLocale* known = FindKnownLocale(Locale);
  if (!known) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CopyAnswer(type == LOCALE_SISO639LANGNAME ? known->language : known->country, lpLCData, cchData);
}
