#include <string>

#include "platform/entry/entry.h"
#include "platform/kernel/paths.h"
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

// The program path is read up to the next quote, without escapes, so it is only put in
// quotes when it holds a blank.
std::wstring QuoteProgramPath(const std::wstring& path) {
  if (!path.empty() && path.find_first_of(L" \t") == std::wstring::npos) return path;
  return L"\"" + path + L"\"";
}

}  // namespace

void RecordProcessArguments(int argc, char** argv) {
  if (argc < 1) return;
  std::wstring line = QuoteProgramPath(WindowsPathFromHost(argv[0]));
  for (int i = 1; i < argc; ++i) {
    line.push_back(L' ');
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
