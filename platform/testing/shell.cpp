/*
 * Turns records of the shell log into typed lists, one function per kind of record. Each call
 * reads the log again, keeps the records of its kind in log order and converts their text fields
 * by position. A record with another number of fields is skipped, which keeps the indexing in
 * range.
 */
#include "platform/testing/shell.h"

#include <string>

#include "platform/shell/shell_log.h"

namespace platform::testing {
namespace {

constexpr size_t kExecuteFields = 6;
constexpr size_t kChangeFields = 4;
constexpr size_t kMessageBoxFields = 6;

// The log holds a handle as decimal text: "4096" becomes the handle value 0x1000. Text that does
// not start with a number makes std::stoull throw.
HWND WindowFromField(const std::wstring& field) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(field)));
}

}  // namespace

std::vector<ShellExecution> ShellExecutions() {
  std::vector<ShellExecution> executions;
  for (const ShellLogRecord& record : ReadShellLog()) {
    if (record.kind != kShellExecuteKind || record.fields.size() != kExecuteFields) continue;
    ShellExecution execution;
    execution.window = WindowFromField(record.fields[0]);
    execution.verb = record.fields[1];
    execution.file = record.fields[2];
    execution.parameters = record.fields[3];
    execution.directory = record.fields[4];
    execution.showCommand = std::stoi(record.fields[5]);
    executions.push_back(execution);
  }
  return executions;
}

std::vector<ShellChange> ShellChanges() {
  std::vector<ShellChange> changes;
  for (const ShellLogRecord& record : ReadShellLog()) {
    if (record.kind != kChangeNotifyKind || record.fields.size() != kChangeFields) continue;
    // Field 0 is parsed as signed and field 1 as unsigned, to match the types of event and flags.
    changes.push_back({std::stol(record.fields[0]), static_cast<unsigned>(std::stoul(record.fields[1])),
                       record.fields[2], record.fields[3]});
  }
  return changes;
}

std::vector<MessageBoxShown> MessageBoxesShown() {
  std::vector<MessageBoxShown> boxes;
  for (const ShellLogRecord& record : ReadShellLog()) {
    if (record.kind != kMessageBoxKind || record.fields.size() != kMessageBoxFields) continue;
    boxes.push_back({WindowFromField(record.fields[0]), record.fields[1], record.fields[2], record.fields[3],
                     record.fields[4], std::stoi(record.fields[5])});
  }
  return boxes;
}

}  // namespace platform::testing
