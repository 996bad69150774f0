/*
 * Cuts a command line into arguments in a single pass from left to right. The program name goes
 * first under its own simpler quoting rule, then a loop skips blanks and takes one argument at a
 * time. Each helper returns the position where it stopped, and the next step resumes there.
 * GetCommandLineW hands out the recorded line uncut.
 */
#include "platform/kernel/command_line.h"

#include <windows.h>

#include "platform/entry/entry.h"

namespace platform {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The program's argument: no escapes, quotes only group.
size_t TakeProgram(std::wstring_view line, std::wstring& program) {
  if (!line.empty() && line[0] == L'"') {
    const size_t close = line.find(L'"', 1);
    if (close == std::wstring_view::npos) {
      program.assign(line.substr(1));
      return line.size();
    }
    program.assign(line.substr(1, close - 1));
    // Text right after the closing quote starts the next argument: "a"b gives a and b.
    return close + 1;
  }
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  program.assign(line.substr(0, end));
  return end;
}

// One later argument starting at `position` (not a blank); returns the position after it.
size_t TakeArgument(std::wstring_view line, size_t position, std::wstring& argument) {
  bool quoted = false;
  while (position < line.size()) {
    const wchar_t c = line[position];
    if (IsBlank(c) && !quoted) break;
    if (c == L'\\') {
      size_t backslashes = 0;
      while (position < line.size() && line[position] == L'\\') {
        ++backslashes;
        ++position;
      }
      if (position < line.size() && line[position] == L'"') {
        // Three backslashes and a quote give one backslash and a literal quote. Four give two
        // backslashes, and the quote stays unread so that the next round switches quoting.
        argument.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          argument.push_back(L'"');
          ++position;
        }
      } else {
        argument.append(backslashes, L'\\');
      }
      continue;
    }
    if (c == L'"') {
      // Quoting stays on after a doubled quote, so "a""b c" is the single argument a"b c.
      if (quoted && position + 1 < line.size() && line[position + 1] == L'"') {
        argument.push_back(L'"');
        position += 2;
        continue;
      }
      quoted = !quoted;
      ++position;
      continue;
    }
    argument.push_back(c);
    ++position;
  }
  return position;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
  std::vector<std::wstring> arguments;
  if (line.empty()) return arguments;
  std::wstring program;
  size_t position = TakeProgram(line, program);
  arguments.push_back(std::move(program));
  for (;;) {
    while (position < line.size() && IsBlank(line[position])) ++position;
    if (position >= line.size()) break;
    std::wstring argument;
    // The position is on a non-blank here, so at least one character is consumed and the loop
    // ends.
    position = TakeArgument(line, position, argument);
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace platform

LPWSTR WINAPI GetCommandLineW() { return platform::ProcessCommandLine(); }
