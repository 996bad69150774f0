// Wide text formatting in the Windows convention: in a wide format "%s", "%ls" and "%ws" take a
// wide string and "%S" and "%hs" a narrow (UTF-8) one. This is the project's own formatter,
// because glibc's wide printf reads "%s" as a narrow string. The arguments carry their types:
// a directive whose argument does not fit it (or that has no argument) is written out as it
// stands instead of reading garbage, and "%n" writes nothing.
//
// Integers print with the signedness of the directive and the width of the argument after
// C's promotions ("%u" of an int -1 is 4294967295); the length letters h and hh narrow the
// value as in C, the others (l, ll, I64, z, ...) are accepted and change nothing. "%p" prints
// 16 upper-case hexadecimal digits, as the Windows library does on 64-bit systems.
//
// A text of 33,554,432 characters or more is not produced: the result is then empty.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

inline constexpr size_t kMaxFormattedLength = 33554432;

class FormatArg {
 public:
  enum class Kind { kNone, kSigned, kUnsigned, kReal, kWideText, kNarrowText, kPointer };

  FormatArg() = default;
  template <class T>
    requires std::is_integral_v<T>
  FormatArg(T value) : bytes_(sizeof(T) > 4 ? 8 : 4) {
    // Types narrower than int are promoted to int, as they are through C's variable arguments.
    if constexpr (std::is_signed_v<T> || sizeof(T) < sizeof(int)) {
      kind_ = Kind::kSigned;
      signed_ = static_cast<int64_t>(value);
    } else {
      kind_ = Kind::kUnsigned;
      unsigned_ = static_cast<uint64_t>(value);
    }
  }
  FormatArg(double value) : kind_(Kind::kReal), real_(value) {}
  FormatArg(const wchar_t* text) : kind_(Kind::kWideText), wide_(text ? text : L""), isNull_(!text) {}
  FormatArg(wchar_t* text) : FormatArg(static_cast<const wchar_t*>(text)) {}
  FormatArg(const std::wstring& text) : kind_(Kind::kWideText), wide_(text) {}
  FormatArg(std::wstring_view text) : kind_(Kind::kWideText), wide_(text) {}
  FormatArg(const char* text) : kind_(Kind::kNarrowText), narrow_(text ? text : ""), isNull_(!text) {}
  FormatArg(char* text) : FormatArg(static_cast<const char*>(text)) {}
  FormatArg(const std::string& text) : kind_(Kind::kNarrowText), narrow_(text) {}
  FormatArg(std::string_view text) : kind_(Kind::kNarrowText), narrow_(text) {}
  FormatArg(std::nullptr_t) : kind_(Kind::kPointer) {}
  template <class T>
  FormatArg(T* pointer) : kind_(Kind::kPointer), unsigned_(reinterpret_cast<uintptr_t>(pointer)) {}

  Kind kind() const { return kind_; }
  bool IsInteger() const { return kind_ == Kind::kSigned || kind_ == Kind::kUnsigned; }
  // The integer's bits as the directive reads them.
  int64_t AsSigned() const;
  uint64_t AsUnsigned() const;
  double real() const { return real_; }
  uint64_t address() const { return unsigned_; }
  bool isNull() const { return isNull_; }
  // The text of either width, as wide text.
  std::wstring Text() const;

 private:
  Kind kind_ = Kind::kNone;
  int bytes_ = 8;
  int64_t signed_ = 0;
  uint64_t unsigned_ = 0;
  double real_ = 0;
  std::wstring_view wide_;
  std::string_view narrow_;
  bool isNull_ = false;
};

std::wstring FormatWideArgs(std::wstring_view format, std::span<const FormatArg> args);

template <class... Args>
std::wstring FormatWide(const wchar_t* format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg()};
  return FormatWideArgs(format ? format : L"", std::span<const FormatArg>(list, sizeof...(Args)));
}

// Language texts are never used as formats: the first string placeholder of the text ("%s",
// "%ls", "%ws", "%S" or "%hs") is replaced by the value, and everything else, every other "%"
// included, is copied as it stands.
std::wstring FillTextPlaceholder(std::wstring_view text, std::wstring_view value);

// Language texts with named placeholders ("{p1}"): every occurrence of `name` is replaced by
// the value, scanning from the start; the inserted value is never scanned again.
std::wstring FillNamedPlaceholder(std::wstring_view text, std::wstring_view name, std::wstring_view value);
