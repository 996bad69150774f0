// CefString's conversions: UTF-16 inside; UTF-8 and wide text (one code point per wchar_t
// here) outside, through the stand-in's own UTF-8 conversions. Ill-formed text becomes
// U+FFFD.
#include "include/cef_string.h"

#include "platform/kernel/text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Values above U+10FFFF and lone surrogates are replaced first, so only whole code points reach
// the encoding below.
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
    return;
  }
  // Worked through for U+1F600: less 0x10000 it is 0xF600, whose top ten bits (0x3D) give 0xD83D
  // and whose low ten (0x200) give 0xDE00.
  c -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

}  // namespace

// A null pointer counts as empty text.
CefString::CefString(const char* utf8) : CefString(platform::WideFromUtf8(utf8 ? utf8 : "")) {}
CefString::CefString(const std::string& utf8) : CefString(platform::WideFromUtf8(utf8)) {}
CefString::CefString(const wchar_t* wide) : CefString(std::wstring(wide ? wide : L"")) {}

CefString::CefString(const std::wstring& wide) {
  text_.reserve(wide.size());
  for (wchar_t c : wide) AppendUtf16(text_, static_cast<char32_t>(c));
}

std::string CefString::ToString() const { return platform::Utf8FromWide(ToWString()); }

std::wstring CefString::ToWString() const {
  std::wstring out;
  out.reserve(text_.size());
  for (size_t at = 0; at < text_.size(); ++at) {
    char32_t c = text_[at];
    if (c >= 0xD800 && c <= 0xDBFF && at + 1 < text_.size() && text_[at + 1] >= 0xDC00 && text_[at + 1] <= 0xDFFF) {
      // Stepping `at` here consumes the low half, which the next turn would otherwise take for a
      // lone surrogate. 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text_[++at] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}
