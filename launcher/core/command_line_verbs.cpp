#include "launcher/core/command_line_verbs.h"

#include <shellapi.h>

#include "launcher/core/command_line_overrides.h"

namespace {

std::vector<std::wstring> SplitCommandLine(LPCWSTR commandLine) {
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(commandLine, &count);
  if (!split) return {};
  std::vector<std::wstring> arguments(split, split + count);
  LocalFree(split);
  return arguments;
}

// A value that does not fit the override would be another value once cut (a platform word
// passed on to the game), so it is not taken at all.
void TakeOverride(CommandLineOverride& target, const std::wstring& value) {
  if (value.empty() || value.size() >= CommandLineOverride::kCapacity) return;
  target.Set(value);
}

}  // namespace

CommandLineVerb ReadCommandLineVerb(LPCWSTR commandLine) {
  const std::vector<std::wstring> arguments = SplitCommandLine(commandLine);
  const size_t count = arguments.size();
  if (count < 3) return {};
  const std::wstring& verb = arguments[1];
  const std::vector<std::wstring> rest(arguments.begin() + 2, arguments.end());

  if (count == 5 && verb == L"replace") return {CommandLineVerb::Kind::kReplace, rest};
  if (count == 3 && verb == L"make_version") return {CommandLineVerb::Kind::kMakeVersion, rest};
  if (count == 3 && verb == L"make_dependence_version") {
    return {CommandLineVerb::Kind::kMakeDependenceVersion, rest};
  }
  if ((count == 3 || count == 4) && verb == L"set_language") {
    TakeOverride(LanguageOverride, arguments[2]);
    if (count == 4) TakeOverride(TextRenderOption, arguments[3]);
  } else if (count == 3 && verb == L"set_platform") {
    TakeOverride(PlatformOverride, arguments[2]);
  }
  return {};
}
