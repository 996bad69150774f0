// The Windows rule for cutting a command line into arguments, in one place: what
// CommandLineToArgvW returns and what a started process sees as its argv.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments of a command line, as CommandLineToArgvW gives them:
// - the first argument (the program) ends at the first blank or tab, or, when it begins with a
//   double quote, at the next double quote; backslashes are plain characters in it; a line
//   that begins with a blank has an empty first argument;
// - later arguments are separated by runs of blanks and tabs; a double quote switches quoting
//   on and off (blanks inside quotes belong to the argument, so "" is an empty argument);
//   2n backslashes before a double quote give n backslashes and the quote keeps its meaning,
//   2n+1 give n backslashes and a literal double quote; inside quotes, two double quotes give
//   one literal double quote; other backslashes are literal.
// An empty line gives no arguments.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);

}  // namespace platform
