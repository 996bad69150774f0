// The library's process-wide state between CefInitialize and CefShutdown: the application
// object, the library's threads, the engine and the live browsers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_app.h"
#include "platform/cef/engine.h"

namespace cefstub {

class Browser;
class LibraryThread;
struct Extension;

class Library {
 public:
  static Library& Get();

  bool Initialize(const CefSettings& settings, CefRefPtr<CefApp> application);
  void Shutdown();
  bool IsRunning() const;

  bool Post(CefThreadId thread, std::function<void()> task);
  bool CurrentlyOn(CefThreadId thread) const;

  // While running.
  CefRefPtr<CefApp> application() const;
  CefRefPtr<CefRenderProcessHandler> renderHandler() const;
  Engine& engine() { return *engine_; }

  // Browsers from their creation request until OnBeforeClose has been raised.
  CefRefPtr<Browser> CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const std::string& url, bool isPopup);
  CefRefPtr<Browser> FindBrowser(ViewId view) const;
  void ForgetBrowser(ViewId view);
  std::vector<CefRefPtr<Browser>> LiveBrowsers() const;

  // Script extensions, registered on the render thread during OnWebKitInitialized.
  bool RegisterExtension(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler);
  CefRefPtr<CefV8Handler> ExtensionHandler(int index) const;

  // What the cookie store was told, and the switches the browser process runs with.
  void SetCookieSchemes(std::vector<std::string> schemes);
  std::vector<std::string> CookieSchemes() const;
  std::vector<std::string> Switches() const;

 private:
  Library() = default;

  mutable std::mutex lock_;
  bool running_ = false;
  CefRefPtr<CefApp> application_;
  CefRefPtr<CefRenderProcessHandler> renderHandler_;
  std::unique_ptr<LibraryThread> uiThread_;
  std::unique_ptr<LibraryThread> ioThread_;
  std::unique_ptr<LibraryThread> renderThread_;
  std::unique_ptr<EngineEvents> events_;
  std::unique_ptr<Engine> engine_;
  std::map<ViewId, CefRefPtr<Browser>> browsers_;
  ViewId lastBrowserId_ = 0;
  struct ExtensionEntry {
    std::string name;
    std::string code;
    CefRefPtr<CefV8Handler> handler;
  };
  std::vector<ExtensionEntry> extensions_;
  bool extensionsClosed_ = false;
  std::vector<std::string> cookieSchemes_;
  std::vector<std::string> switches_;
};

// The events of every engine go to the library through this object.
std::unique_ptr<EngineEvents> MakeLibraryEvents();

// The text that runs first in every frame: the page runtime, then each extension's code with
// its native functions wired to the binding.
std::string BuildPageScript(const std::string& bindingName,
                            const std::vector<std::pair<std::string, std::string>>& extensions);
inline constexpr const char* kPageBindingName = "__zavPageBinding";

}  // namespace cefstub
