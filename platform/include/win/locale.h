// Locales: the user's locale identifier and what a locale is called in ISO terms.
#pragma once

#include "win/types.h"

typedef DWORD LCTYPE;

// Stand-ins for "the locale in force" that every locale function accepts.
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400
// A locale that has no identifier of its own.
#define LOCALE_CUSTOM_UNSPECIFIED 0x1000

// The facts GetLocaleInfoW answers.
#define LOCALE_SISO639LANGNAME 0x0059
#define LOCALE_SISO3166CTRYNAME 0x005A
// May be combined with any of them; makes no difference here (there are no user overrides).
#define LOCALE_NOUSEROVERRIDE 0x80000000

// The identifier of the user's locale. It follows the process locale (LC_ALL, else LANG);
// the C and POSIX locales, and none at all, are United States English (0x0409); a locale with
// no identifier of its own is LOCALE_CUSTOM_UNSPECIFIED.
LCID WINAPI GetUserDefaultLCID(void);

// Writes the requested text and its terminating NUL into `lpLCData` of `cchData` characters
// and returns the characters written, NUL included. With `cchData` 0 it returns the size
// needed and writes nothing. 0 on failure: ERROR_INSUFFICIENT_BUFFER (too small),
// ERROR_INVALID_FLAGS (a type it does not answer), ERROR_INVALID_PARAMETER (an unknown locale
// or no buffer).
int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);
