/*
 * Prepares the process environment for the browser library, starts it, gives it work from the
 * message loop and ends it. Initialize deals with sub-processes before it fills the settings and
 * starts the library, and records the outcome in a flag that Shutdown reads.
 * QuitWhenBrowsersClosed and Shutdown both go by liveBrowserCount.
 */
#include "browser/cef_manager.h"

#include "base/folders.h"
#include "base/message_loop_proxy.h"
#include "base/module_path.h"
#include "base/thread_registry.h"
#include "browser/client_app.h"
#include "include/cef_task.h"

namespace zav_comp {
namespace {

constexpr const wchar_t* kPathVariable = L"PATH";
constexpr const wchar_t* kCommandVariable = L"ComSpec";
constexpr const wchar_t* kHelperWindowClass = L"Static";
// How often QuitWhenBrowsersClosed looks again, and how many times at most.
constexpr zbase::TimeDelta kCloseCheckPeriod = zbase::TimeDelta::FromMilliseconds(500);
constexpr int kMaxCloseChecks = 20;

// The whole value, however long; empty when it is not set.
std::wstring ReadEnvironmentVariable(const wchar_t* name) {
  std::wstring value;
  // The first call returns the size with the terminator, the second the length without it if the
  // buffer sufficed: for abc 4, then 3, and 3 < 4 ends the loop. Had the value grown to abcdef,
  // the second call would return 7 and the loop would retry with that.
  for (DWORD size = GetEnvironmentVariableW(name, nullptr, 0); size > 0;) {
    value.assign(size, L'\0');
    DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    if (length < size) {
      value.resize(length);
      return value;
    }
    size = length;  // it grew in between: the size now needed
  }
  return std::wstring();
}

// Makes a child window under the helper, then asks the helper to close. The close is posted
// because only the thread that created a window can destroy it.
class HelperWindowTask : public CefTask {
 public:
  explicit HelperWindowTask(HWND helper) : helper_(helper) {}

  void Execute() override {
    CreateWindowExW(0, kHelperWindowClass, L"", WS_CHILD, 0, 0, 0, 0, helper_, nullptr, nullptr, nullptr);
    // A helper that could not be made is no window: posting to null would post to this
    // thread's own queue instead.
    if (helper_) PostMessageW(helper_, WM_CLOSE, 0, 0);
  }

 private:
  const HWND helper_;
  IMPLEMENT_REFCOUNTING(HelperWindowTask);
};

}  // namespace

bool CefMessageLoopDispatcher::ProcessMessage(const MSG& message) {
  TranslateMessage(&message);
  DispatchMessageW(&message);
  const bool frequent = message.message == WM_PAINT || message.message == WM_NCMOUSEMOVE ||
                        message.message == WM_MOUSEMOVE;
  if (!frequent) otherMessageSinceWork_ = true;
  MSG next;
  // Library work waits until the queue is empty. A lone mouse move then brings no work, but a key
  // press followed by a mouse move does, since the flag remembers the key press until work has
  // run.
  if (PeekMessageW(&next, nullptr, 0, 0, PM_NOREMOVE)) return true;
  if (frequent && !otherMessageSinceWork_) return true;
  cef_do_message_loop_work();
  otherMessageSinceWork_ = false;
  return true;
}

CefManager& CefManager::Instance() {
  static CefManager manager;
  return manager;
}

bool CefManager::AddBrowserDirToPath() { return AddBrowserDirToPath(zbase::GetModuleDirectory()); }

bool CefManager::AddBrowserDirToPath(const std::wstring& executableFolder) {
  const std::wstring browserFolder = executableFolder + kBrowserFolderName;
  if (!IsDirectory(browserFolder)) return false;
  // Put first, the browser folder is searched before the other PATH entries. The change affects
  // this process and the children it starts afterwards.
  const std::wstring path = browserFolder + L";" + ReadEnvironmentVariable(kPathVariable);
  SetEnvironmentVariableW(kPathVariable, path.c_str());
  const std::wstring command = browserFolder + L"\\" + kBrowserCommandName;
  SetEnvironmentVariableW(kCommandVariable, command.c_str());
  return true;
}

bool CefManager::Initialize(const std::wstring& dataFolder, CefSettings& settings) {
  CefEnableHighDPISupport();
  windowless = true;
  const CefMainArgs arguments(GetModuleHandleW(nullptr));
  CefRefPtr<ClientApp> application = new ClientApp;
  // This process is one of the library's sub-processes: it did its work in there.
  if (CefExecuteProcess(arguments, application.get(), nullptr) >= 0) return false;
  // Comes after the sub-process check, so a sub-process does not create the data folder, and after
  // windowless is set, which goes into the settings.
  FillSettings(dataFolder, settings);
  const bool started = CefInitialize(arguments, settings, application.get(), nullptr);
  if (windowless) {
    HWND helper = CreateWindowExW(0, kHelperWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    CefPostTask(TID_UI, CreateHelperWindowTask(helper));
  }
  initialized = started;
  return started;
}

void CefManager::FillSettings(const std::wstring& dataFolder, CefSettings& settings) {
  if (!IsDirectory(dataFolder)) zbase::MakeDirectoryTree(dataFolder.c_str());
  settings.single_process = 0;
  settings.no_sandbox = 1;
  settings.browser_subprocess_path = CefString(kBrowserHelperPath);
  // The library's UI thread is then not the calling thread, so Initialize reaches it with
  // CefPostTask.
  settings.multi_threaded_message_loop = 1;
  settings.windowless_rendering_enabled = windowless ? 1 : 0;
  settings.cache_path = CefString(dataFolder + kBrowserCacheFolderName);
  settings.log_file = CefString(dataFolder + kBrowserLogFileName);
}

void CefManager::QuitWhenBrowsersClosed(int exitCode) { QuitWhenBrowsersClosed(exitCode, kMaxCloseChecks); }

void CefManager::QuitWhenBrowsersClosed(int exitCode, int checksLeft) {
  std::shared_ptr<zbase::MessageLoopProxy> loop = ThreadRegistry::FindLoopProxy(kMainThreadId);
  if (!loop) return;
  // The singleton lives until process exit: the tasks need no weak reference.
  if (liveBrowserCount != 0 && checksLeft > 0) {
    // Each round passes on one check fewer: starting from 20, a browser that stays open delays the
    // quit by about 20 x 500 ms = 10 seconds, then the quit is posted anyway.
    loop->PostTaskAfter([exitCode, checksLeft] { Instance().QuitWhenBrowsersClosed(exitCode, checksLeft - 1); },
                        kCloseCheckPeriod);
    return;
  }
  // PostQuitMessage acts on the thread that calls it, so it has to run as a task on the main
  // thread.
  loop->PostTask([exitCode] { PostQuitMessage(exitCode); });
}

void CefManager::Shutdown() {
  // A live browser makes this skip cef_shutdown; the flag is cleared either way, so a second call
  // does not reach the library.
  if (initialized && liveBrowserCount == 0) cef_shutdown();
  initialized = false;
}

CefRefPtr<CefTask> CefManager::CreateHelperWindowTask(HWND helper) { return new HelperWindowTask(helper); }

}  // namespace zav_comp
