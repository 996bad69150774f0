/*
 * Wraps CreateProcessW, turning an empty application or folder into the null pointer by which
 * Windows takes the default.
 */
#include "launcher/core/program_start.h"

#include <windows.h>

bool StartProgram(const std::wstring& application, const std::wstring& commandLine, const std::wstring& folder) {
  // CreateProcessW may write into the command line.
  std::wstring line = commandLine;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  // Without this flag Windows ignores wShowWindow.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(application.empty() ? nullptr : application.c_str(), line.data(), nullptr, nullptr, FALSE,
                      0, nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    return false;
  }
  // Closing both handles leaves the new program running; kept open, they would pile up with each
  // start.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}
