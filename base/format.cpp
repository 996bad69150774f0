/*
 * Expands printf-style directives into wide text from arguments that know their own kind and size.
 * Run walks the format once: it copies plain text, has ParseDirective split each directive into
 * its parts, and has Write check the next argument's kind before printing, so a mismatch leaves
 * the directive's text in the result instead of misreading the value. Numbers go through the
 * narrow printf and text through WritePadded; both refuse output that would reach
 * kMaxFormattedLength, and the whole result is then empty. The two Fill functions stand apart and
 * replace placeholders by plain text search.
 */
#include "base/format.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/text_encoding.h"

int64_t FormatArg::AsSigned() const {
  uint64_t bits = kind_ == Kind::kSigned ? static_cast<uint64_t>(signed_) : unsigned_;
  // A 4-byte value is read as 32 bits and then sign-extended, so an unsigned 4294967295 gives -1.
  return bytes_ == 4 ? static_cast<int64_t>(static_cast<int32_t>(bits)) : static_cast<int64_t>(bits);
}

uint64_t FormatArg::AsUnsigned() const {
  uint64_t bits = kind_ == Kind::kSigned ? static_cast<uint64_t>(signed_) : unsigned_;
  // Cutting to 32 bits keeps the sign extension out: a 4-byte -1 gives 4294967295, not the 64-bit
  // maximum.
  return bytes_ == 4 ? static_cast<uint32_t>(bits) : bits;
}

std::wstring FormatArg::Text() const {
  if (isNull_) return L"(null)";
  if (kind_ == Kind::kWideText) return std::wstring(wide_);
  std::wstring wide;
  MultiByteToWide(std::string(narrow_), wide, kUtf8CodePage);
  return wide;
}

namespace {

// One directive, "%[flags][width][.precision][length]conversion".
struct Directive {
  std::string flags;
  int width = 0;
  int precision = -1;  // none
  std::string length;
  wchar_t conversion = 0;
};

class Formatter {
 public:
  Formatter(std::wstring_view format, std::span<const FormatArg> args) : format_(format), args_(args) {}
  std::wstring Run();

 private:
  // Stars and values draw on the same list in order: "%*d" takes its width first and then its
  // number.
  const FormatArg* NextArg() { return next_ < args_.size() ? &args_[next_++] : nullptr; }
  bool ParseDirective(Directive* directive);
  bool ParseNumber(int* number);
  // Appends the directive's text; false when its argument is missing or does not fit.
  bool Write(const Directive& directive);
  void WritePadded(const Directive& directive, const std::wstring& text);
  void WriteNarrowPrintf(const Directive& directive, const char* lengthAndConversion, ...);
  bool TooLong() const { return tooLong_ || out_.size() >= kMaxFormattedLength; }

  std::wstring_view format_;
  std::span<const FormatArg> args_;
  size_t next_ = 0;
  size_t at_ = 0;
  std::wstring out_;
  bool tooLong_ = false;
};

// Reads a '*' argument or a run of digits. No digits at all give 0, so a missing width is 0 and
// "%.s" has precision 0.
bool Formatter::ParseNumber(int* number) {
  if (at_ < format_.size() && format_[at_] == L'*') {
    ++at_;
    const FormatArg* arg = NextArg();
    if (!arg || !arg->IsInteger()) return false;
    *number = static_cast<int>(arg->AsSigned());
    return true;
  }
  int64_t value = 0;
  while (at_ < format_.size() && format_[at_] >= L'0' && format_[at_] <= L'9') {
    // The cap applies at each digit, so a long run cannot overflow: 99999999999 ends as
    // 2147483647.
    value = std::min<int64_t>(value * 10 + (format_[at_++] - L'0'), INT_MAX);
  }
  *number = static_cast<int>(value);
  return true;
}

bool Formatter::ParseDirective(Directive* directive) {
  while (at_ < format_.size() && std::wstring_view(L"-+ #0").find(format_[at_]) != std::wstring_view::npos) {
    directive->flags += static_cast<char>(format_[at_++]);
  }
  if (!ParseNumber(&directive->width)) return false;
  if (directive->width < 0) {  // a negative width from '*' means left-justified
    directive->flags += '-';
    // INT_MIN has no positive counterpart in an int, so it becomes the largest width, which the
    // writers then refuse as too long.
    directive->width = directive->width == INT_MIN ? INT_MAX : -directive->width;
  }
  if (at_ < format_.size() && format_[at_] == L'.') {
    ++at_;
    if (!ParseNumber(&directive->precision)) return false;
    if (directive->precision < 0) directive->precision = -1;
  }
  // Longer prefixes stand before the shorter ones they begin with; with "h" first, "%hhd" would
  // take its second "h" for the conversion. Only "h" and "hh" change the output later, since the
  // argument carries its own size.
  for (std::wstring_view length : {L"I64", L"I32", L"hh", L"ll", L"h", L"l", L"L", L"w", L"I", L"z", L"j", L"t"}) {
    if (format_.substr(at_, length.size()) == length) {
      directive->length.assign(length.begin(), length.end());
      at_ += length.size();
      break;
    }
  }
  if (at_ >= format_.size()) return false;
  directive->conversion = format_[at_++];
  return true;
}

void Formatter::WritePadded(const Directive& directive, const std::wstring& text) {
  size_t width = static_cast<size_t>(directive.width);
  // The longer of width and text is what will be appended; testing it first means that a huge
  // width never allocates its padding.
  if (out_.size() + std::max(width, text.size()) >= kMaxFormattedLength) {
    tooLong_ = true;
    return;
  }
  size_t padding = width > text.size() ? width - text.size() : 0;
  bool left = directive.flags.find('-') != std::string::npos;
  if (!left) out_.append(padding, L' ');
  out_ += text;
  if (left) out_.append(padding, L' ');
}

// Numbers are formatted by the narrow printf, whose output is plain ASCII.
void Formatter::WriteNarrowPrintf(const Directive& directive, const char* lengthAndConversion, ...) {
  if (directive.width >= static_cast<int>(kMaxFormattedLength) ||
      directive.precision >= static_cast<int>(kMaxFormattedLength)) {
    tooLong_ = true;
    return;
  }
  // Width and precision travel as int arguments ahead of the value: "%-8.3d" becomes "%-*.*lld"
  // with 8, 3 and the number. A precision of -1 counts as none in printf.
  std::string spec = "%" + directive.flags + "*.*" + lengthAndConversion;
  va_list args;
  va_start(args, lengthAndConversion);
  va_list again;
  // The measuring call uses up its argument list, so the writing call needs a copy of its own.
  va_copy(again, args);
  int needed = std::vsnprintf(nullptr, 0, spec.c_str(), args);
  va_end(args);
  if (needed > 0 && out_.size() + static_cast<size_t>(needed) >= kMaxFormattedLength) {
    tooLong_ = true;
  } else if (needed > 0) {
    // The extra character is for the terminator vsnprintf writes; the append leaves it out.
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), spec.c_str(), again);
    out_.append(text.begin(), text.end() - 1);
  }
  va_end(again);
}

bool Formatter::Write(const Directive& d) {
  const wchar_t c = d.conversion;
  const bool narrowed = d.length == "h" || d.length == "hh";
  // Taken before the conversion is looked at, so an unsupported conversion uses up its argument
  // too and later directives keep theirs.
  const FormatArg* arg = NextArg();
  if (!arg) return false;
  if (c == L'd' || c == L'i') {
    if (!arg->IsInteger()) return false;
    long long value = arg->AsSigned();
    // "%hd" keeps the low 16 bits, so 70000 prints as 4464; "%hhd" keeps 8, so 200 prints as -56.
    if (d.length == "h") value = static_cast<short>(value);
    if (d.length == "hh") value = static_cast<signed char>(value);
    WriteNarrowPrintf(d, "lld", d.width, d.precision, value);
    return true;
  }
  if (c == L'u' || c == L'o' || c == L'x' || c == L'X') {
    if (!arg->IsInteger()) return false;
    unsigned long long value = arg->AsUnsigned();
    if (d.length == "h") value = static_cast<unsigned short>(value);
    if (d.length == "hh") value = static_cast<unsigned char>(value);
    const char* conversion = c == L'u' ? "llu" : c == L'o' ? "llo" : c == L'x' ? "llx" : "llX";
    WriteNarrowPrintf(d, conversion, d.width, d.precision, value);
    return true;
  }
  if (c == L'e' || c == L'E' || c == L'f' || c == L'F' || c == L'g' || c == L'G' || c == L'a' || c == L'A') {
    if (arg->kind() != FormatArg::Kind::kReal) return false;
    const char conversion[] = {static_cast<char>(c), '\0'};
    WriteNarrowPrintf(d, conversion, d.width, d.precision, arg->real());
    return true;
  }
  if (c == L'c' || c == L'C') {
    if (!arg->IsInteger()) return false;
    // "%hc" and "%C" take a narrow character, which is one byte.
    bool narrowChar = c == L'C' || narrowed;
    wchar_t character = narrowChar ? static_cast<wchar_t>(static_cast<unsigned char>(arg->AsUnsigned()))
                                   : static_cast<wchar_t>(arg->AsUnsigned());
    WritePadded(d, std::wstring(1, character));
    return true;
  }
  if (c == L's' || c == L'S') {
    if (arg->kind() != FormatArg::Kind::kWideText && arg->kind() != FormatArg::Kind::kNarrowText) return false;
    std::wstring text = arg->Text();
    // Precision counts wide characters after conversion: "%.3s" with "launcher" gives "lau".
    if (d.precision >= 0 && static_cast<size_t>(d.precision) < text.size()) text.resize(static_cast<size_t>(d.precision));
    WritePadded(d, text);
    return true;
  }
  if (c == L'p') {
    if (arg->kind() != FormatArg::Kind::kPointer) return false;
    Directive sixteenDigits;
    // The directive's own flags and width are ignored: 0x1A2B prints as 0000000000001A2B. The
    // precision passed below has to stay negative, because printf drops the "0" flag once an
    // integer has a precision.
    sixteenDigits.flags = "0";
    sixteenDigits.width = 16;
    WriteNarrowPrintf(sixteenDigits, "llX", sixteenDigits.width, -1, static_cast<unsigned long long>(arg->address()));
    return true;
  }
  if (c == L'n') return true;  // writes nothing anywhere
  return false;
}

std::wstring Formatter::Run() {
  while (at_ < format_.size() && !TooLong()) {
    wchar_t c = format_[at_];
    if (c != L'%') {
      out_ += c;
      ++at_;
      continue;
    }
    if (at_ + 1 < format_.size() && format_[at_ + 1] == L'%') {
      out_ += L'%';
      at_ += 2;
      continue;
    }
    const size_t start = at_++;
    Directive directive;
    if (!ParseDirective(&directive) || !Write(directive)) {
      // Copies the directive as far as it was read; the loop goes on from there, so "%*d" without
      // arguments comes out unchanged.
      out_.append(format_.substr(start, at_ - start));
    }
  }
  return TooLong() ? std::wstring() : out_;
}

}  // namespace

std::wstring FormatWideArgs(std::wstring_view format, std::span<const FormatArg> args) {
  return Formatter(format, args).Run();
}

// Fills only the first placeholder and leaves escapes as they are: "50%% of %s" with "x" gives
// "50%% of x".
std::wstring FillTextPlaceholder(std::wstring_view text, std::wstring_view value) {
  for (size_t at = 0; at + 1 < text.size(); ++at) {
    if (text[at] != L'%') continue;
    if (text[at + 1] == L'%') {  // an escaped percent sign is no placeholder
      ++at;
      continue;
    }
    for (std::wstring_view placeholder : {L"%s", L"%ls", L"%ws", L"%S", L"%hs"}) {
      if (text.substr(at, placeholder.size()) == placeholder) {
        return std::wstring(text.substr(0, at)) + std::wstring(value) +
               std::wstring(text.substr(at + placeholder.size()));
      }
    }
  }
  return std::wstring(text);
}

std::wstring FillNamedPlaceholder(std::wstring_view text, std::wstring_view name, std::wstring_view value) {
  // An empty name is found at every position without moving the search on, so the loop below would
  // not end.
  if (name.empty()) return std::wstring(text);
  std::wstring filled;
  size_t from = 0;
  for (size_t at = text.find(name); at != std::wstring_view::npos; at = text.find(name, from)) {
    filled.append(text.substr(from, at - from)).append(value);
    // The search goes on in the original text behind the name, so a value that contains the name
    // is not filled again.
    from = at + name.size();
  }
  return filled.append(text.substr(from));
}
