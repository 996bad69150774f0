// What a shell command prints, for checks against the system's own tools (md5sum, stat).
#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

// The first word of what the command prints; empty when it cannot be run.
inline std::string FirstWordOfCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  char buffer[256] = {};
  const size_t got = fread(buffer, 1, sizeof buffer - 1, pipe);
  pclose(pipe);
  const std::string out(buffer, got);
  return out.substr(0, out.find_first_of(" \n"));
}

}  // namespace testsupport
