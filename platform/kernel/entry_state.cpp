#include <string>

#include "platform/entry/entry.h"
#include "platform/kernel/text.h"

namespace platform {
namespace {

std::wstring& CommandLineText() {
  static std::wstring* text = new std::wstring;
  return *text;
}

// Quotes one argument so that the Windows command-line splitting gives it back unchanged:
// backslashes are doubled only where they precede a quote.
std::wstring QuoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

}  // namespace

void RecordProcessArguments(int argc, char** argv) {
  std::wstring line;
  for (int i = 0; i < argc; ++i) {
    if (i) line.push_back(L' ');
    line += QuoteArgument(WideFromUtf8(argv[i]));
  }
  CommandLineText() = line;
}

LPWSTR ProcessCommandLine() { return CommandLineText().data(); }

HINSTANCE ProcessInstance() {
  static int marker;
  return reinterpret_cast<HINSTANCE>(&marker);
}

}  // namespace platform
