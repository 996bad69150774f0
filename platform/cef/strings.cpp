// CefString's conversions: UTF-16 inside, UTF-8 and wide (UTF-32 here, UTF-16 on Windows)
// outside. Ill-formed input becomes U+FFFD.
#include "include/cef_string.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
    return;
  }
  c -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++at;
      continue;
    }
    // Continuation bytes that follow the lead byte, and the smallest code point they may hold.
    const int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : 0;
    const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    char32_t c = lead & (0x3F >> extra);
    bool valid = extra > 0 && at + extra < text.size();
    for (int i = 1; valid && i <= extra; ++i) {
      const auto next = static_cast<uint8_t>(text[at + i]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid || c < minimum[extra]) {
      out.push_back(static_cast<char16_t>(kReplacement));
      ++at;
      continue;
    }
    AppendUtf16(out, c);
    at += extra + 1;
  }
  return out;
}

// Calls `sink` with each code point of the UTF-16 text.
template <class Sink>
void ForEachCodePoint(const std::u16string& text, Sink sink) {
  for (size_t at = 0; at < text.size(); ++at) {
    char32_t c = text[at];
    if (c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++at] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    sink(c);
  }
}

}  // namespace

CefString::CefString(const char* utf8) : text_(FromUtf8(utf8 ? utf8 : "")) {}
CefString::CefString(const std::string& utf8) : text_(FromUtf8(utf8)) {}
CefString::CefString(const wchar_t* wide) : CefString(std::wstring(wide ? wide : L"")) {}

CefString::CefString(const std::wstring& wide) {
  if constexpr (sizeof(wchar_t) == 2) {
    text_.assign(wide.begin(), wide.end());
  } else {
    for (wchar_t c : wide) AppendUtf16(text_, static_cast<char32_t>(c));
  }
}

std::string CefString::ToString() const {
  std::string out;
  out.reserve(text_.size());
  ForEachCodePoint(text_, [&out](char32_t c) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  });
  return out;
}

std::wstring CefString::ToWString() const {
  if constexpr (sizeof(wchar_t) == 2) return std::wstring(text_.begin(), text_.end());
  std::wstring out;
  out.reserve(text_.size());
  ForEachCodePoint(text_, [&out](char32_t c) { out.push_back(static_cast<wchar_t>(c)); });
  return out;
}
