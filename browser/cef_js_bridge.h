// The script bridge: page scripts call native functions with JSON arguments and get a JSON
// answer later; the application calls script functions a page registered. One class serves
// both halves: the render side (one per render process, owned by the application object and
// the extension's handler) and the browser side (one per browser control). Each side uses
// only its own fields. They talk through four process messages (bridge_names.h).
//
// Threads: the render side runs on the render thread only. The browser side's requests and
// answers arrive on the library's threads; its maps are guarded by a lock, because the
// application registers functions and calls pages from the UI thread. Native functions and
// native callbacks always run on kMainThreadId.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "include/cef_browser.h"
#include "include/cef_v8.h"

namespace zav_comp {

class CefJSBridge {
 public:
  // Called by a native function with (has error, JSON result), at once or later.
  using ReportResultFunction = std::function<void(bool hasError, const std::string& result)>;
  // A native function: (JSON parameters, report).
  using CppFunction = std::function<void(const std::string& parameters, ReportResultFunction report)>;
  // Receives a page function's JSON result.
  using CallJsFunctionCallback = std::function<void(const std::string& result)>;

  // ---- Render side

  // A page's call of a native function: keeps the script callback under a new id and sends
  // "CallCppFunction". False when that id still waits for an answer.
  bool CallCppFunction(const CefString& functionName, const CefString& parameters, CefRefPtr<CefV8Value> callback);
  // "ExecuteJsCallback": calls the waiting script callback with (has error, parsed result).
  bool RunJsCallback(int callbackId, bool hasError, const CefString& result);
  // A page offers a function under `name`; once per name and frame.
  bool RegisterJsFunction(const CefString& name, CefRefPtr<CefV8Value> function);
  // "CallJsFunction": calls the registered function with the parsed parameters and sends its
  // result, when it is an object, as "ExecuteCppCallback".
  bool RunRegisteredJsFunction(const CefString& name, const CefString& parameters, CefRefPtr<CefFrame> frame,
                               int cppCallbackId);
  // The frame's script context is released: its registered functions go.
  void RemoveContextCallbacks(CefRefPtr<CefFrame> frame);

  // ---- Browser side

  // "CallCppFunction" from the browser's page: runs the native function on the UI thread, or
  // answers at once that it does not exist (then false).
  bool ExecuteCppFunction(const CefString& functionName, const CefString& parameters, int jsCallbackId,
                          CefRefPtr<CefBrowser> browser);
  // "ExecuteCppCallback": hands the page function's result to the waiting callback on the UI
  // thread; an unknown id is ignored.
  void ExecuteCppCallback(int cppCallbackId, const CefString& result);
  // Offers a native function to the pages of one browser, or of every browser (-1). False
  // when that name and browser are taken.
  bool RegisterCppFunction(const std::string& name, CppFunction function, int browserId = -1);
  // Calls the function a page of `browser` registered under `name` in the frame (a negative
  // frame identifier: the main frame); the callback gets its result on the UI thread.
  bool CallJsFunction(const std::string& name, const std::string& parameters, CefRefPtr<CefBrowser> browser,
                      int frameIdentifier, CallJsFunctionCallback callback);
  // The control that owns the browser side goes (UI thread): native functions and callbacks
  // already posted, and requests still arriving, run nothing any more; the functions and
  // callbacks the bridge held, with whatever they captured, are released.
  void Close();

  // Render side.
  int32_t nextJsCallbackId = 0;
  std::map<int, std::pair<CefRefPtr<CefV8Context>, CefRefPtr<CefV8Value>>> jsCallbacks;
  std::map<std::pair<CefString, int64_t>, CefRefPtr<CefV8Value>> jsFunctions;
  // Browser side, under the lock.
  int32_t nextCppCallbackId = 0;
  std::map<int, CallJsFunctionCallback> cppCallbacks;
  std::map<std::pair<CefString, int>, CppFunction> cppFunctions;

 private:
  std::mutex browserSideLock_;
  // Cleared by Close; the posted tasks read it on kMainThreadId, where Close runs.
  std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
};

}  // namespace zav_comp
