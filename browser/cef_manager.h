// The process-wide browser manager: makes the browser library findable, starts it for the
// process and records whether it runs.
//
// Threads: AddBrowserDirToPath, Initialize and the shut-down run on the process thread before
// the UI thread runs and after it has ended.
#pragma once

#include <atomic>
#include <string>

#include "browser/cef_library.h"

namespace zav_comp {

// The browser library's folder beside the executable, and its stand-in command interpreter.
inline constexpr const wchar_t* kBrowserFolderName = L"cef";
inline constexpr const wchar_t* kBrowserCommandName = L"dummy_cmd.exe";
// The library's data folder beside the executable, with a separator.
inline constexpr const wchar_t* kBrowserDataFolderName = L"cef_temp\\";

class CefManager {
 public:
  // Created on first use, destroyed at process exit.
  static CefManager& Instance();

  // When the folder "cef" beside the executable exists: PATH := that folder's full path, ";"
  // and the previous PATH; "ComSpec" := "dummy_cmd.exe" in that folder; true. Otherwise
  // nothing changes and the result is false.
  static bool AddBrowserDirToPath();
  // The same for the executable's folder `executableFolder` (ending with a separator).
  static bool AddBrowserDirToPath(const std::wstring& executableFolder);

  // Starts the library with its cache and log inside `dataFolder` and its own message loop;
  // true when it started. Once, before the UI thread runs.
  bool Initialize(const std::wstring& dataFolder, cef_settings_t& settings);

  // Whether the library runs: set by Initialize, cleared by the entry point right after its
  // shut-down.
  bool IsRunning() const { return running_; }
  void ClearRunning() { running_ = false; }

 private:
  CefManager() = default;

  std::atomic<bool> running_{false};
};

}  // namespace zav_comp
