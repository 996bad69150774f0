// The verbs of the launcher's command line. Counts include the program path (argument 1) and
// the verb is argument 2; a verb counts only with exactly its number of arguments and its exact,
// case-sensitive word:
//   5 "replace" new-exe target restart   the self-replacement hand-off
//   3 "make_version" version             publish the launcher's version map
//   3 "make_dependence_version" version  publish the map of the folder "dependence"
//   3 "set_language" code                a normal start with LanguageOverride
//   3 "set_platform" word                a normal start with PlatformOverride
//   4 "set_language" code option         also TextRenderOption
// Anything else, and a line that cannot be split, is a normal start without overrides.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct CommandLineVerb {
  enum class Kind { kNormalStart, kReplace, kMakeVersion, kMakeDependenceVersion };

  Kind kind = Kind::kNormalStart;
  // Arguments 3 and later of a verb that does a job (empty for a normal start).
  std::vector<std::wstring> arguments;
};

// Splits the command line and reads its verb; the override verbs set their overrides (an empty
// or over-long value leaves its override unset). Called once, before any thread starts.
CommandLineVerb ReadCommandLineVerb(LPCWSTR commandLine);
