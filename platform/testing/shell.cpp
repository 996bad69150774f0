#include "platform/testing/shell.h"

#include <string>

#include "platform/shell/shell_log.h"

namespace platform::testing {
namespace {

constexpr size_t kExecuteFields = 6;

}  // namespace

std::vector<ShellExecution> ShellExecutions() {
  std::vector<ShellExecution> executions;
  for (const ShellLogRecord& record : ReadShellLog()) {
    if (record.kind != kShellExecuteKind || record.fields.size() != kExecuteFields) continue;
    ShellExecution execution;
    execution.window = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(record.fields[0])));
    execution.verb = record.fields[1];
    execution.file = record.fields[2];
    execution.parameters = record.fields[3];
    execution.directory = record.fields[4];
    execution.showCommand = std::stoi(record.fields[5]);
    executions.push_back(execution);
  }
  return executions;
}

}  // namespace platform::testing
