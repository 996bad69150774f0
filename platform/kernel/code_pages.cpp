// Code-page conversion. The ANSI and OEM code pages are UTF-8 here, as the system narrow
// strings are; other code pages are not available. Wide text is one code point per WCHAR;
// UTF-16 surrogate pairs that arrive in wide text are joined.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/kernel/text.h"

namespace {

bool IsUtf8CodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_UTF8; }

// Valid UTF-8 is exactly the text that survives a round trip: every malformed sequence turns
// into U+FFFD, whose encoding differs from the bytes it replaced.
bool IsValidUtf8(std::string_view text) {
  return platform::Utf8FromWide(platform::WideFromUtf8(text)) == text;
}

bool IsValidWide(std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = static_cast<uint32_t>(text[i]);
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
  }
  return true;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// The Windows contract for the output side: a size of 0 asks for the needed length;
// otherwise the whole result must fit.
template <class Char>
int Deliver(const std::basic_string<Char>& result, Char* out, int outLength) {
  if (outLength == 0) return static_cast<int>(result.size());
  if (result.size() > static_cast<size_t>(outLength)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::copy(result.begin(), result.end(), out);
  return static_cast<int>(result.size());
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByteText, int multiByteLength,
                               LPWSTR wideText, int wideLength) {
  if (!IsUtf8CodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER);
  if (!multiByteText || multiByteLength == 0 || multiByteLength < -1) return Fail(ERROR_INVALID_PARAMETER);
  if (wideLength < 0 || (!wideText && wideLength != 0)) return Fail(ERROR_INVALID_PARAMETER);
  size_t length = multiByteLength == -1 ? std::strlen(multiByteText) + 1 : static_cast<size_t>(multiByteLength);
  std::string_view text(multiByteText, length);
  if ((flags & MB_ERR_INVALID_CHARS) && !IsValidUtf8(text)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  return Deliver(platform::WideFromUtf8(text), wideText, wideLength);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideText, int wideLength,
                               LPSTR multiByteText, int multiByteLength, LPCSTR defaultChar,
                               LPBOOL usedDefaultChar) {
  if (!IsUtf8CodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER);
  if (codePage == CP_UTF8 && (defaultChar || usedDefaultChar)) return Fail(ERROR_INVALID_PARAMETER);
  if (!wideText || wideLength == 0 || wideLength < -1) return Fail(ERROR_INVALID_PARAMETER);
  if (multiByteLength < 0 || (!multiByteText && multiByteLength != 0)) return Fail(ERROR_INVALID_PARAMETER);
  size_t length = wideLength == -1 ? std::wcslen(wideText) + 1 : static_cast<size_t>(wideLength);
  std::wstring_view text(wideText, length);
  if ((flags & WC_ERR_INVALID_CHARS) && !IsValidWide(text)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  if (usedDefaultChar) *usedDefaultChar = FALSE;  // UTF-8 represents every character
  return Deliver(platform::Utf8FromWide(text), multiByteText, multiByteLength);
}
