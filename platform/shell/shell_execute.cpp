// ShellExecuteW: the request is recorded in the session's shell log; a request to run the
// command processor is also carried out (command_processor.h).
#include <shellapi.h>

#include <string>

#include "platform/shell/command_processor.h"
#include "platform/shell/shell_log.h"

namespace {

// What the shell answers for a request it took: any value above 32.
constexpr intptr_t kRequestTaken = 42;

std::wstring TextOf(LPCWSTR text) { return text ? text : L""; }

}  // namespace

HINSTANCE WINAPI ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                               LPCWSTR directory, INT showCommand) {
  if (!file || !*file) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(SE_ERR_FNF));
  }
  platform::AppendShellLog({platform::kShellExecuteKind,
                            {std::to_wstring(reinterpret_cast<uintptr_t>(window)), TextOf(verb), file,
                             TextOf(parameters), TextOf(directory), std::to_wstring(showCommand)}});
  if (platform::IsCommandProcessor(file)) platform::RunCommandProcessor(TextOf(parameters));
  return reinterpret_cast<HINSTANCE>(kRequestTaken);
}
