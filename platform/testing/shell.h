// Test API: what the programs of the session asked the shell to do, read from its shell log.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform::testing {

// One ShellExecuteW request as it was made.
struct ShellExecution {
  HWND window = nullptr;
  std::wstring verb;
  std::wstring file;
  std::wstring parameters;
  std::wstring directory;
  int showCommand = 0;

  bool operator==(const ShellExecution&) const = default;
};

// The ShellExecuteW requests of every process of the session, oldest first.
std::vector<ShellExecution> ShellExecutions();

// One SHChangeNotify call: the event, the flags and the path items (empty for another kind).
struct ShellChange {
  long event = 0;
  unsigned flags = 0;
  std::wstring item1;
  std::wstring item2;

  bool operator==(const ShellChange&) const = default;
};

// The SHChangeNotify calls of every process of the session, oldest first.
std::vector<ShellChange> ShellChanges();

// One MessageBoxW box as a person saw it, and the button the simulated user pressed (the box's
// default button).
struct MessageBoxShown {
  HWND owner = nullptr;
  std::wstring caption;
  std::wstring text;
  std::wstring buttons;  // the labels joined by blanks: "OK", "Yes No"
  std::wstring icon;     // "error", "question", "warning", "information" or empty
  int answer = 0;

  bool operator==(const MessageBoxShown&) const = default;
};

// The MessageBoxW boxes of every process of the session, oldest first.
std::vector<MessageBoxShown> MessageBoxesShown();

}  // namespace platform::testing
