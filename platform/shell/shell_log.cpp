/*
 * Turns shell requests into lines of a session file and back again. Appending escapes the fields,
 * joins them to the kind with tabs and hands over the line in one write. Reading splits a line at
 * its tabs first and unescapes the pieces afterwards, which works because escaping leaves no raw
 * tab or line break in a field.
 */
#include "platform/shell/shell_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "platform/kernel/session.h"
#include "platform/kernel/text.h"

namespace platform {
namespace {

constexpr const char* kShellLogName = "shell.log";

// Tabs, line breaks and backslashes inside a field are escaped, so a field never ends a field
// or a line.
std::string Escaped(const std::wstring& field) {
  std::string text;
  for (char c : Utf8FromWide(field)) {
    switch (c) {
      case '\\': text += "\\\\"; break;
      case '\t': text += "\\t"; break;
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      default: text += c;
    }
  }
  return text;
}

std::wstring Unescaped(const std::string& text) {
  std::string field;
  for (size_t at = 0; at < text.size(); ++at) {
    // A backslash that ends the text has nothing to escape and is kept.
    if (text[at] != '\\' || at + 1 == text.size()) {
      field += text[at];
      continue;
    }
    switch (text[++at]) {
      case 't': field += '\t'; break;
      case 'n': field += '\n'; break;
      case 'r': field += '\r'; break;
      // An escaped backslash comes through here, losing the first of the pair.
      default: field += text[at];
    }
  }
  return WideFromUtf8(field);
}

ShellLogRecord ParseLine(const std::string& line) {
  ShellLogRecord record;
  size_t start = 0;
  size_t tab = line.find('\t');
  // The kind is written and read without escaping, so it must contain no tab or line break.
  record.kind = line.substr(0, tab);
  while (tab != std::string::npos) {
    start = tab + 1;
    tab = line.find('\t', start);
    // Empty fields are kept, so positions hold: a line ending in a tab yields a last empty field.
    record.fields.push_back(Unescaped(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
  }
  return record;
}

}  // namespace

void AppendShellLog(const ShellLogRecord& record) {
  std::string line = record.kind;
  for (const std::wstring& field : record.fields) line += "\t" + Escaped(field);
  line += "\n";
  const int fd = open(SessionPath(kShellLogName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // Logging is best effort: the caller is not told when the record is lost.
  if (fd < 0) return;
  [[maybe_unused]] ssize_t written = write(fd, line.data(), line.size());
  close(fd);
}

std::vector<ShellLogRecord> ReadShellLog() {
  std::vector<ShellLogRecord> records;
  std::ifstream log(SessionPath(kShellLogName));
  for (std::string line; std::getline(log, line);) records.push_back(ParseLine(line));
  return records;
}

}  // namespace platform
