// Test API: the engine behind the browser library. By default the library drives Chromium;
// a test may put an in-process scripted engine in its place before CefInitialize. The
// scripted engine records every command the library gives it and lets the test raise any
// event a real engine reports, in any order, including the error and ordering cases a real
// engine will not produce on demand. Events go through the library's own event path, so
// handlers are called on the library's threads as with the real engine.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cef/engine.h"

namespace platform::testing {

class ScriptedBrowserEngine {
 public:
  struct Options {
    bool failStart = false;    // Start() reports that the engine cannot run
    bool autoCreate = true;    // a new view exists at once (else FinishCreate)
    bool autoClose = true;     // a closed view is reported closed at once (else FinishClose)
  };
  static constexpr std::chrono::milliseconds kWaitLimit{10000};

  // What the library asked, one line per command: "create <view> <w>x<h>[ transparent]",
  // "close <view>", "navigate <view> <frame> <url>", "reload <view>", "stop <view>",
  // "back <view>", "forward <view>", "script <view> <frame> <code>", "resize <view> <w>x<h>",
  // "hidden <view> <0|1>", "invalidate <view>", "focus <view> <0|1>",
  // "mouse-move <view> <x>,<y> <flags>[ leave]", "mouse-click <view> <x>,<y> <flags> <button>
  // <down|up> <count>", "wheel <view> <x>,<y> <flags> <dx>,<dy>", "key <view> <type> <code>
  // <flags>", "capture-lost <view>".
  std::vector<std::string> Commands() const;
  // Waits (bounded) until a command starting with `prefix` has come; true when it did.
  bool WaitForCommand(const std::string& prefix, std::chrono::milliseconds limit = kWaitLimit) const;
  bool started() const;
  bool stopped() const;

  // The library's event sink: raise any event as an engine would.
  cefstub::EngineEvents& Events();
  // The main frame's key of a view: "main-<view>".
  static std::string MainFrame(cefstub::ViewId view);
  void FinishCreate(cefstub::ViewId view);
  void FinishClose(cefstub::ViewId view);

  // A whole successful load of the main frame, in a real engine's order: loading, address,
  // load start, title, load end, idle.
  void PlayLoad(cefstub::ViewId view, const std::string& url, int status, const std::string& title);

  // Questions, answered by the library on its threads; nullopt when no answer came in time.
  std::optional<bool> AskNavigation(cefstub::ViewId view, const std::string& frame, const std::string& url,
                                    bool isRedirect);
  std::optional<cefstub::RequestAnswer> AskResource(cefstub::ViewId view, const std::string& frame,
                                                    const std::string& url, cef_resource_type_t type);
  std::optional<bool> AskQuota(cefstub::ViewId view, const std::string& origin, int64_t size);
  std::optional<std::pair<bool, std::string>> AskDialog(cefstub::ViewId view, cef_jsdialog_type_t type,
                                                        const std::string& message);

  // The page side. Each script context is a small world of its own: a global object with
  // JSON.parse and JSON.stringify, and functions the test adds.
  using PageFunction = std::function<cefstub::PageCallResult(const Json::Value& self, const std::vector<Json::Value>& args)>;
  // Raises ScriptContextCreated and returns the context's id.
  int AddContext(cefstub::ViewId view, const std::string& frame, const std::string& origin);
  // A function of the context, as a value description to pass in a native call.
  Json::Value AddFunction(int context, PageFunction function);
  // A page calls the native function `name` of extension `extension` (its registration index).
  void CallNative(cefstub::ViewId view, int context, int extension, const std::string& name,
                  const std::vector<Json::Value>& args);
  // The JSON text of a value of the context (objects and arrays in full), as JSON.stringify.
  std::string Stringify(int context, const Json::Value& value) const;
  // Exceptions the library raised in pages, oldest first.
  std::vector<std::string> RaisedErrors() const;

  struct Impl;
  explicit ScriptedBrowserEngine(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

 private:
  std::shared_ptr<Impl> impl_;
};

// The next library start uses a new scripted engine; the handle stays valid after shutdown.
ScriptedBrowserEngine UseScriptedBrowserEngine(ScriptedBrowserEngine::Options options);
inline ScriptedBrowserEngine UseScriptedBrowserEngine() { return UseScriptedBrowserEngine({}); }
// The next library start uses Chromium again.
void UseChromiumBrowserEngine();
// The Chromium process of the running library, -1 when none runs.
int RunningChromiumProcess();
// Whether the library runs (between a successful CefInitialize and CefShutdown).
bool BrowserLibraryRunning();
// The switches the application object gave the library's browser process, "--name[=value]".
std::vector<std::string> BrowserLibrarySwitches();
// The schemes the cookie store was told to keep cookies for.
std::vector<std::string> BrowserCookieSchemes();

}  // namespace platform::testing
