/*
 * Each conversion calls the system function twice: once without a buffer to learn the size, once
 * to fill a string of that size. The two UTF-8 functions take zero-terminated text and report
 * failure. The code-page pair takes counted strings and shows failure only as an empty result.
 */
#include "base/text_encoding.h"

#include <windows.h>

#include <climits>

bool Utf8ToWide(const char* utf8, std::wstring& out) {
  out.clear();
  if (!utf8) return false;
  // Length -1 makes the count include the terminating zero, so empty text needs 1 and a count
  // below 1 can only mean failure.
  int needed = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (needed < 1) return false;
  out.resize(static_cast<size_t>(needed));
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), needed);
  // The terminator was written into the string as an ordinary character; without this cut, size()
  // would be one too large and appended text would follow a zero.
  out.resize(static_cast<size_t>(needed - 1));
  return true;
}

bool WideToUtf8(const wchar_t* wide, std::string& out) {
  out.clear();
  if (!wide) return false;
  // For CP_UTF8 the two default-character arguments must be null, or the call fails.
  int needed = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (needed < 1) return false;
  out.resize(static_cast<size_t>(needed));
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), needed, nullptr, nullptr);
  out.resize(static_cast<size_t>(needed - 1));
  return true;
}

bool MultiByteToWide(const std::string& text, std::wstring& out, int32_t codePage) {
  out.clear();
  // The system functions take an int length and reject 0, so empty and oversized texts are settled
  // here with an empty result.
  if (text.empty() || text.size() > INT_MAX) return true;
  int length = static_cast<int>(text.size());
  int needed = MultiByteToWideChar(static_cast<UINT>(codePage), 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return true;
  // An explicit length means no terminator is counted, so nothing has to be cut off afterwards.
  out.resize(static_cast<size_t>(needed));
  MultiByteToWideChar(static_cast<UINT>(codePage), 0, text.data(), length, out.data(), needed);
  return true;
}

bool WideToMultiByte(const std::wstring& text, std::string& out, int32_t codePage) {
  out.clear();
  if (text.empty() || text.size() > INT_MAX) return true;
  int length = static_cast<int>(text.size());
  UINT page = static_cast<UINT>(codePage);
  int needed = WideCharToMultiByte(page, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return true;
  out.resize(static_cast<size_t>(needed));
  WideCharToMultiByte(page, 0, text.data(), length, out.data(), needed, nullptr, nullptr);
  return true;
}

std::wstring WideFromMultiByte(const std::string& text, int32_t codePage) {
  std::wstring wide;
  // The result flag is ignored because it carries no information: it is true on every path.
  MultiByteToWide(text, wide, codePage);
  return wide;
}

std::string MultiByteFromWide(const std::wstring& text, int32_t codePage) {
  std::string narrow;
  WideToMultiByte(text, narrow, codePage);
  return narrow;
}
