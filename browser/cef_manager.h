// The process-wide browser manager: makes the browser library findable, starts it with the
// launcher's settings and its application object, keeps the facts the browser controls and
// handlers share (whether the library runs, whether pages render windowless, how many
// browsers live) and ends the UI loop once every browser has closed.
//
// Threads: AddBrowserDirToPath, Initialize, FillSettings and Shutdown run on the process
// thread before the UI loop starts and after it has ended. liveBrowserCount is changed and
// read only on kMainThreadId. windowless is written before the library starts and only read
// afterwards. CreateHelperWindowTask runs on the library's UI thread.
#pragma once

#include <windows.h>

#include <string>

#include "base/message_dispatcher.h"
#include "base/weak_callback.h"
#include "include/cef_app.h"
#include "include/cef_task.h"

namespace zav_comp {

// The browser library's folder beside the executable, and its stand-in command interpreter.
inline constexpr const wchar_t* kBrowserFolderName = L"cef";
inline constexpr const wchar_t* kBrowserCommandName = L"dummy_cmd.exe";
// The library's data folder beside the executable, with a separator, and what lies in it.
inline constexpr const wchar_t* kBrowserDataFolderName = L"cef_temp\\";
inline constexpr const wchar_t* kBrowserCacheFolderName = L"CefLocalStorage";
inline constexpr const wchar_t* kBrowserLogFileName = L"cef.log";
// The library's sub-process program, relative to the working directory.
inline constexpr const wchar_t* kBrowserHelperPath = L".\\cef\\cef_helper.exe";

// Would give the library slices of work from a UI message pump; the library runs its own
// message-loop thread, so it is never installed.
class CefMessageLoopDispatcher : public zbase::MessageDispatcher {
 public:
  bool ProcessMessage(const MSG& message) override;

 private:
  // Whether a message other than a paint or a mouse move came since the last slice.
  bool otherMessageSinceWork_ = true;
};

class CefManager : public zbase::SupportWeakCallback {
 public:
  // Created on first use, destroyed at process exit.
  static CefManager& Instance();

  // When the folder "cef" beside the executable exists: PATH := that folder's full path, ";"
  // and the previous PATH; "ComSpec" := "dummy_cmd.exe" in that folder; true. Otherwise
  // nothing changes and the result is false.
  static bool AddBrowserDirToPath();
  // The same for the executable's folder `executableFolder` (ending with a separator).
  static bool AddBrowserDirToPath(const std::wstring& executableFolder);

  // Starts the library with the data folder `dataFolder` (ending with a separator) and the
  // settings record, filled in place; true when it started (also kept in `initialized`).
  bool Initialize(const std::wstring& dataFolder, CefSettings& settings);
  // Creates the data folder when missing and sets the library settings the launcher uses.
  void FillSettings(const std::wstring& dataFolder, CefSettings& settings);

  // Ends the UI thread's loop with `exitCode` once no browser lives, checking every 500 ms.
  // A browser that never reports its closing holds the loop for at most 10 s.
  void QuitWhenBrowsersClosed(int exitCode);

  // The entry point's shutdown, after the UI loop has ended: shuts the library down and
  // clears `initialized`. A library that still has live browsers (they never reported their
  // closing in time) is not shut down under them: it ends with the process.
  void Shutdown();

  // The task that gives the hidden helper window `helper` a child on the library's UI thread
  // and then closes the helper.
  static CefRefPtr<CefTask> CreateHelperWindowTask(HWND helper);

  CefMessageLoopDispatcher dispatcher;
  // Browsers created and not yet closed.
  int liveBrowserCount = 0;
  // Pages render into pixel buffers rather than child windows.
  bool windowless = true;
  // The library's initialisation succeeded and it has not been shut down.
  bool initialized = false;

 private:
  CefManager() = default;
  void QuitWhenBrowsersClosed(int exitCode, int checksLeft);
};

}  // namespace zav_comp
