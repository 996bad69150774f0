// The library's text type: UTF-16, converted from and to the program's UTF-8 and wide texts.
#pragma once

#include <string>

// Keeps text in one std::u16string, which the accessors read and the conversions turn into UTF-8
// or wide text. The constructors are not explicit, so literals and standard strings can be passed
// directly where a CefString parameter is expected.
class CefString {
 public:
  CefString() = default;
  // Null becomes empty text, because building a std::u16string from a null pointer is undefined.
  CefString(const char16_t* text) : text_(text ? text : u"") {}
  CefString(std::u16string text) : text_(std::move(text)) {}
  // UTF-8.
  CefString(const char* utf8);
  CefString(const std::string& utf8);
  CefString(const wchar_t* wide);
  CefString(const std::wstring& wide);

  // UTF-8.
  std::string ToString() const;
  std::wstring ToWString() const;
  const std::u16string& ToString16() const { return text_; }

  const char16_t* c_str() const { return text_.c_str(); }
  size_t length() const { return text_.length(); }
  bool empty() const { return text_.empty(); }
  void clear() { text_.clear(); }

  friend bool operator==(const CefString&, const CefString&) = default;
  // Compares UTF-16 units with no locale or case folding: "B" sorts before "a".
  friend auto operator<=>(const CefString& a, const CefString& b) { return a.text_ <=> b.text_; }

 private:
  std::u16string text_;
};
