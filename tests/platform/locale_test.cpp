/*
 * Checks how a locale name, set for a scope, turns into the Windows user default LCID and what
 * GetLocaleInfoW then answers. A ScopedUserLocale sets the state that later Windows calls read, so
 * it must stay alive until the checks are done. Scopes nest, and leaving one brings back the
 * locale outside it.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/testing/locale.h"

namespace {

std::wstring LocaleInfo(LCID locale, LCTYPE type) {
  WCHAR text[260] = {};
  int written = GetLocaleInfoW(locale, type, text, 260);
  // The returned count includes the terminating null: "BR" gives 3, so 2 characters are kept.
  return written > 0 ? std::wstring(text, static_cast<size_t>(written - 1)) : L"(failed)";
}

TEST(UserLocale, FollowsTheProcessLocaleName) {
  struct Case {
    const char* name;
    LCID id;
  };
  const Case cases[] = {
      {"ja_JP.UTF-8", 0x0411}, {"vi_VN", 0x042A},     {"zh_TW.UTF-8", 0x0404}, {"zh_CN.GB18030", 0x0804},
      {"es_AR.UTF-8", 0x2C0A}, {"de_AT@euro", 0x0C07}, {"pt", 0x0416},          {"en_GB.UTF-8", 0x0809},
      {"C", 0x0409},           {"POSIX", 0x0409},      {"C.UTF-8", 0x0409},     {"", 0x0409},
      {"xx_YY.UTF-8", LOCALE_CUSTOM_UNSPECIFIED},      {"ja_XX", LOCALE_CUSTOM_UNSPECIFIED},
  };
  // Codeset and modifier have no effect on the result; a language alone gets a default country, so
  // "pt" becomes 0x0416.
  for (const Case& c : cases) {
    platform::testing::ScopedUserLocale locale(c.name);
    EXPECT_EQ(GetUserDefaultLCID(), c.id) << c.name;
  }
}

TEST(UserLocale, ScopesRestoreWhatWasBefore) {
  platform::testing::ScopedUserLocale outer("fr_FR.UTF-8");
  {
    platform::testing::ScopedUserLocale inner("ko_KR.UTF-8");
    EXPECT_EQ(GetUserDefaultLCID(), 0x0412u);
  }
  EXPECT_EQ(GetUserDefaultLCID(), 0x040Cu);
}

TEST(LocaleInfo, NamesTheCountryAndLanguageOfALocale) {
  platform::testing::ScopedUserLocale locale("pt_BR.UTF-8");
  EXPECT_EQ(LocaleInfo(LOCALE_SYSTEM_DEFAULT, LOCALE_SISO3166CTRYNAME), L"BR");
  EXPECT_EQ(LocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME), L"pt");
  EXPECT_EQ(LocaleInfo(0x0C07, LOCALE_SISO3166CTRYNAME | LOCALE_NOUSEROVERRIDE), L"AT");
  // The sort part of an identifier does not change the locale.
  EXPECT_EQ(LocaleInfo(0x20804, LOCALE_SISO3166CTRYNAME), L"CN");
}

TEST(LocaleInfo, FailsAsWindowsDoes) {
  WCHAR text[2] = {};
  // A null buffer of size 0 asks for the needed length: two letters and the null make 3, one more
  // than `text` holds.
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SISO3166CTRYNAME, nullptr, 0), 3);
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SISO3166CTRYNAME, text, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetLocaleInfoW(0x0409, 0x0002, text, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(GetLocaleInfoW(0x7777, LOCALE_SISO3166CTRYNAME, text, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  platform::testing::ScopedUserLocale unknown("xx_YY");
  // The buffer is too short here as well, yet the unknown locale is the error reported.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, text, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
