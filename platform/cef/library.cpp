/*
 * Starts and stops the browser library inside the program's own process and keeps its shared state
 * in one Library object guarded by lock_. Initialize lets the application adjust the switches,
 * starts the UI, IO and render threads, collects the script extensions and then starts the engine;
 * Shutdown takes these down in the reverse order. The exported Cef functions further down forward
 * to that object. Application handlers and the engine's start and stop are called with lock_
 * released, because they may come back in through Post or FindBrowser and the mutex is not
 * recursive.
 */
#include "platform/cef/library.h"

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <utility>

#include "include/cef_cookie.h"
#include "include/cef_task.h"
#include "platform/cef/browser_impl.h"
#include "platform/cef/browser_window.h"
#include "platform/cef/library_thread.h"
#include "platform/kernel/paths.h"

namespace cefstub {
namespace {

// The library file the program loads from the folder "cef" (through PATH).
constexpr const wchar_t* kLibraryFileName = L"zav_libcef.dll";
// How long start-up waits for the render thread's script-engine start.
constexpr std::chrono::seconds kRenderStartLimit{30};

bool HostFileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The library is found as Windows finds a DLL: beside the executable, then along PATH.
bool LibraryFilePresent() {
  std::vector<std::wstring> folders;
  wchar_t module[4096];
  // A full buffer means the path was cut off, so a length of 4096 is turned into an empty path and
  // the executable's folder is left out of the search.
  DWORD length = GetModuleFileNameW(nullptr, module, 4096);
  std::wstring modulePath(module, length < 4096 ? length : 0);
  size_t slash = modulePath.find_last_of(L"\\/");
  if (slash != std::wstring::npos) folders.push_back(modulePath.substr(0, slash));
  DWORD needed = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  std::wstring path(needed, L'\0');
  // The first call counts the terminating null and the second does not, so this resize also drops
  // the terminator. An unset PATH gives 0 and leaves the string empty.
  path.resize(needed ? GetEnvironmentVariableW(L"PATH", path.data(), needed) : 0);
  // Splits PATH at semicolons and skips empty entries. For "C:\a;;D:\b" (10 characters) start goes
  // 0, 5, 6, 11: the first and third steps add a folder, the second finds end equal to start and
  // adds nothing.
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    if (end > start) folders.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  for (std::wstring folder : folders) {
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    if (HostFileExists(platform::HostPathFromWindows(folder + kLibraryFileName))) return true;
  }
  return false;
}

class SchemeRegistrar : public CefSchemeRegistrar {
 public:
  // Reports each custom scheme as not added; the object exists so that the application's
  // registration callback has something to call.
  bool AddCustomScheme(const CefString&, bool, bool, bool) override { return false; }
  IMPLEMENT_REFCOUNTING(SchemeRegistrar);
};

}  // namespace

Library& Library::Get() {
  static Library* library = new Library;  // lives to the end: late posts find it stopped
  return *library;
}

// Returns false when the library already runs, its file is not found or the engine does not start.
// running_ stays false until the engine object is in place, so tasks sent through Library::Post
// before then are refused.
bool Library::Initialize(const CefSettings& settings, CefRefPtr<CefApp> application) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (running_ || !LibraryFilePresent()) return false;
  }
  // The browser process's switches and schemes, on the calling thread.
  CefRefPtr<CefCommandLine> commandLine = CefCommandLine::CreateCommandLine();
  if (application) {
    // The empty process type is how CEF names the browser process. Whatever switches the
    // application adds here are read back below and kept in switches_.
    application->OnBeforeCommandLineProcessing(CefString(), commandLine);
    application->OnRegisterCustomSchemes(new SchemeRegistrar);
  }
  std::vector<CefString> arguments;
  commandLine->GetArguments(arguments);

  auto uiThread = std::make_unique<LibraryThread>(TID_UI, "cef-ui");
  auto ioThread = std::make_unique<LibraryThread>(TID_IO, "cef-io");
  auto renderThread = std::make_unique<LibraryThread>(TID_RENDERER, "cef-renderer");
  {
    std::lock_guard<std::mutex> hold(lock_);
    application_ = application;
    renderHandler_ = application ? application->GetRenderProcessHandler() : nullptr;
    switches_.clear();
    for (const CefString& argument : arguments) switches_.push_back(argument.ToString());
    extensions_.clear();
    extensionsClosed_ = false;
    cookieSchemes_.clear();
    uiThread_ = std::move(uiThread);
    ioThread_ = std::move(ioThread);
    renderThread_ = std::move(renderThread);
  }
  uiThread_->Start();
  ioThread_->Start();
  renderThread_->Start();

  // The render side's script engine starts before any page: the extensions it registers go
  // into every page.
  auto webKitStarted = std::make_shared<std::promise<void>>();
  // The promise is shared with the task because the wait below can time out; a slow handler then
  // still has a live promise to fulfil.
  std::future<void> started = webKitStarted->get_future();
  // Posted straight to the thread object, since Library::Post would refuse it while running_ is
  // false. Running on the render thread is also what lets RegisterExtension accept calls made from
  // the handler.
  renderThread_->Post([this, webKitStarted] {
    if (CefRefPtr<CefRenderProcessHandler> handler = renderHandler()) handler->OnWebKitInitialized();
    webKitStarted->set_value();
  });
  // The outcome of the wait is not checked: after the limit, start-up goes on with the extensions
  // registered so far.
  started.wait_for(kRenderStartLimit);
  std::vector<std::pair<std::string, std::string>> extensions;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Handlers are looked up later by their position in extensions_, so the list must not change
    // once its names and code are copied for the page script. A registration arriving after this
    // point is refused.
    extensionsClosed_ = true;
    for (const ExtensionEntry& entry : extensions_) extensions.emplace_back(entry.name, entry.code);
  }

  EngineStart start;
  start.profileFolder = platform::HostPathFromWindows(settings.cache_path.ToWString());
  start.logFile = settings.log_file.empty() ? std::string() : platform::HostPathFromWindows(settings.log_file.ToWString());
  start.bindingName = kPageBindingName;
  start.pageScript = BuildPageScript(kPageBindingName, extensions);
  std::unique_ptr<EngineEvents> events = MakeLibraryEvents();
  std::unique_ptr<Engine> engine = MakeEngine();
  {
    std::lock_guard<std::mutex> hold(lock_);
    events_ = std::move(events);
    engine_ = std::move(engine);
    running_ = true;  // events of a starting engine find the library
  }
  // running_ is already true here, which the failure path relies on: Shutdown returns at once when
  // it is false and would leave the three threads running.
  if (!engine_ || !engine_->Start(events_.get(), start)) {
    Shutdown();
    return false;
  }
  uiThread_->Post([this] {
    // The explicit this-> is needed because the parameter named application hides the member
    // function.
    CefRefPtr<CefApp> app = this->application();
    CefRefPtr<CefBrowserProcessHandler> handler = app ? app->GetBrowserProcessHandler() : nullptr;
    if (handler) handler->OnContextInitialized();
  });
  return true;
}

// Does nothing when the library is not running, so a repeated call is harmless. running_ stays
// true while the engine stops, so events raised during the stop can still be posted; after that
// Post refuses new tasks, and only then are the threads stopped.
void Library::Shutdown() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!running_) return;
  }
  // No new event after the engine stopped; what the threads hold still runs, then they end.
  if (engine_) engine_->Stop();
  {
    std::lock_guard<std::mutex> hold(lock_);
    running_ = false;
  }
  renderThread_->Stop();
  ioThread_->Stop();
  uiThread_->Stop();
  // The state is moved into locals under the lock and released when they go out of scope, after
  // the lock is free. Dropping the last reference to a client object can run its destructor, which
  // may call the library again.
  std::map<ViewId, CefRefPtr<Browser>> browsers;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<EngineEvents> events;
  CefRefPtr<CefApp> application;
  CefRefPtr<CefRenderProcessHandler> renderHandler;
  std::vector<ExtensionEntry> extensions;
  {
    std::lock_guard<std::mutex> hold(lock_);
    browsers.swap(browsers_);
    engine = std::move(engine_);
    events = std::move(events_);
    application = std::move(application_);
    renderHandler = std::move(renderHandler_);
    extensions.swap(extensions_);
  }
  for (auto& [id, browser] : browsers) browser->ReleaseFrames();
}

bool Library::IsRunning() const {
  std::lock_guard<std::mutex> hold(lock_);
  return running_;
}

bool Library::Post(CefThreadId thread, std::function<void()> task) {
  LibraryThread* target = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!running_) return false;
    // Ids other than TID_UI and TID_RENDERER, TID_FILE among them, go to the IO thread. Shutdown
    // stops the threads but keeps their objects, so this pointer stays valid if a shutdown begins
    // before the post below.
    target = thread == TID_UI ? uiThread_.get() : thread == TID_RENDERER ? renderThread_.get() : ioThread_.get();
  }
  return target->Post(std::move(task));
}

bool Library::CurrentlyOn(CefThreadId thread) const {
  LibraryThread* current = LibraryThread::Current();
  if (!current) return false;
  // TID_FILE has no thread of its own and its tasks run on the IO thread, so the question is
  // translated the same way.
  return current->id() == (thread == TID_FILE ? TID_IO : thread);
}

CefRefPtr<CefApp> Library::application() const {
  std::lock_guard<std::mutex> hold(lock_);
  // Returns a counted reference taken under the lock, so the caller's object survives a Shutdown
  // that clears the member meanwhile.
  return application_;
}

CefRefPtr<CefRenderProcessHandler> Library::renderHandler() const {
  std::lock_guard<std::mutex> hold(lock_);
  return renderHandler_;
}

CefRefPtr<Browser> Library::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                          const std::string& url, bool isPopup) {
  CefRefPtr<Browser> browser;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!running_) return nullptr;
    // The id is chosen and the browser entered in the map under one lock, before the window and
    // view rectangle are set up, so an event carrying this id can find it. Ids begin at 1 and are
    // not reset by a later Initialize.
    browser = new Browser(++lastBrowserId_, client, windowInfo, isPopup, url);
    browsers_.emplace(browser->id(), browser);
  }
  if (IsWindowed(windowInfo)) browser->SetWindow(CreateBrowserWindow(windowInfo, browser->id()));
  ApplyViewRect(browser, true);
  return browser;
}

CefRefPtr<Browser> Library::FindBrowser(ViewId view) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = browsers_.find(view);
  return found == browsers_.end() ? nullptr : found->second;
}

void Library::ForgetBrowser(ViewId view) {
  CefRefPtr<Browser> browser;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = browsers_.find(view);
    if (found == browsers_.end()) return;
    browser = found->second;
    browsers_.erase(found);
  }
  // The local reference keeps the browser alive after the erase, so its frames can be released
  // without the lock. A second call for the same id finds nothing and returns earlier.
  browser->ReleaseFrames();
}

std::vector<CefRefPtr<Browser>> Library::LiveBrowsers() const {
  std::lock_guard<std::mutex> hold(lock_);
  // A snapshot in id order: callers can loop over it while browsers are created or forgotten.
  std::vector<CefRefPtr<Browser>> browsers;
  for (const auto& [id, browser] : browsers_) browsers.push_back(browser);
  return browsers;
}

bool Library::RegisterExtension(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler) {
  if (!CurrentlyOn(TID_RENDERER) || name.empty()) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (extensionsClosed_) return false;
  for (const ExtensionEntry& entry : extensions_) {
    if (entry.name == name.ToString()) return false;
  }
  extensions_.push_back({name.ToString(), code.ToString(), handler});
  return true;
}

CefRefPtr<CefV8Handler> Library::ExtensionHandler(int index) const {
  std::lock_guard<std::mutex> hold(lock_);
  // The index can come from a page's message, and NativeFunctionCalled passes -1 for a missing
  // one, so both ends of the range are checked.
  if (index < 0 || index >= static_cast<int>(extensions_.size())) return nullptr;
  return extensions_[index].handler;
}

void Library::SetCookieSchemes(std::vector<std::string> schemes) {
  std::lock_guard<std::mutex> hold(lock_);
  cookieSchemes_ = std::move(schemes);
}

std::vector<std::string> Library::CookieSchemes() const {
  std::lock_guard<std::mutex> hold(lock_);
  return cookieSchemes_;
}

std::vector<std::string> Library::Switches() const {
  std::lock_guard<std::mutex> hold(lock_);
  return switches_;
}

}  // namespace cefstub

// ---- The library's exported start-up, shutdown and task functions

int CefExecuteProcess(const CefMainArgs&, CefRefPtr<CefApp>, void*) {
  // The program's process is never one of the library's sub-processes: pages run in the
  // engine's own processes, the render side on a thread of this one.
  return -1;
}

bool CefInitialize(const CefMainArgs&, const CefSettings& settings, CefRefPtr<CefApp> application, void*) {
  return cefstub::Library::Get().Initialize(settings, application);
}

void CefShutdown() { cefstub::Library::Get().Shutdown(); }
void cef_shutdown() { CefShutdown(); }
void CefDoMessageLoopWork() {}
void cef_do_message_loop_work() {}
void CefEnableHighDPISupport() {}

bool CefPostTask(CefThreadId thread, CefRefPtr<CefTask> task) {
  if (!task) return false;
  // The lambda's reference keeps the task alive until it has run. When the library is stopped, the
  // task is dropped and false is returned.
  return cefstub::Library::Get().Post(thread, [task] { task->Execute(); });
}

bool CefCurrentlyOn(CefThreadId thread) { return cefstub::Library::Get().CurrentlyOn(thread); }
int cef_currently_on(cef_thread_id_t thread) { return CefCurrentlyOn(thread) ? 1 : 0; }

namespace {

// Holds no state: the schemes go into Library, so the separate objects handed out by
// GetGlobalManager act on the same store.
class CookieManager : public CefCookieManager {
 public:
  void SetSupportedSchemes(const std::vector<CefString>& schemes, CefRefPtr<CefCompletionCallback> callback) override {
    std::vector<std::string> names;
    for (const CefString& scheme : schemes) names.push_back(scheme.ToString());
    cefstub::Library::Get().SetCookieSchemes(std::move(names));
    // Completion is reported on the IO thread after the schemes are stored, so OnComplete may run
    // before or after this method returns.
    if (callback) cefstub::Library::Get().Post(TID_IO, [callback] { callback->OnComplete(); });
  }
  IMPLEMENT_REFCOUNTING(CookieManager);
};

}  // namespace

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(CefRefPtr<CefCompletionCallback> callback) {
  if (!cefstub::Library::Get().IsRunning()) return nullptr;
  if (callback) cefstub::Library::Get().Post(TID_IO, [callback] { callback->OnComplete(); });
  return new CookieManager;
}
