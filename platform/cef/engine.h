// The engine behind the library: what renders pages, runs their scripts and talks to the
// network. The library core (browsers, frames, handlers, threads, the render side's script
// objects) is the same for every engine; an engine only turns the core's commands into page
// actions and reports what pages do through EngineEvents.
//
// Two engines exist: Chromium driven over its DevTools protocol (chromium/), and a scripted
// in-process engine for tests (scripted/).
//
// Threads: commands may come from any thread; an engine reports events from its own threads,
// in the order they happened for each view. Questions (navigation, resource loads, dialogs)
// carry an answer callback that may run later on another thread; an engine never blocks its
// event thread on an answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "include/cef_types.h"

namespace cefstub {

// A view is one browser's page; its id is the browser's identifier.
using ViewId = int;

struct ViewSpec {
  int width = 0;
  int height = 0;
  bool transparent = false;
};

// One decoded frame: width x height BGRA pixels (premultiplied), rows top down.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;
};

struct RequestInfo {
  std::string url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  cef_resource_type_t resourceType = RT_SUB_RESOURCE;
};

// How a request goes on: cancelled, or sent (as it was, or with a changed address and headers).
struct RequestAnswer {
  bool cancel = false;
  std::string url;  // empty: unchanged
  std::vector<std::pair<std::string, std::string>> headers;
  bool headersChanged = false;
};

struct FrameInfo {
  std::string key;        // the engine's name for the frame, unique within the view
  std::string parentKey;  // empty for the main frame
  std::string name;
  std::string url;
};

// A script value crossing between the page and the render side, as JSON:
//   {"u":1} undefined, {"v":<null|bool|number|string>}, {"n":"NaN"|"Infinity"|"-Infinity"},
//   {"r":<id>,"t":"o"|"a"|"f"} an object, array or function kept in the page under that id.
// A page call is one of (with "rel": [ids] releasing references the render side dropped):
//   {"op":"global"}, {"op":"get","o":ref,"k":key}, {"op":"has","o":ref,"k":key},
//   {"op":"set","o":ref,"k":key,"v":value}, {"op":"len","o":ref},
//   {"op":"call","f":ref,"t":value|null,"a":[values]}, {"op":"raise","m":message}
// and is answered {"ok":true,"v":value} or {"ok":false,"x":message}.
struct PageCallResult {
  bool ok = false;
  Json::Value value;       // when ok
  std::string exception;   // when not
};

class EngineEvents {
 public:
  virtual ~EngineEvents() = default;

  virtual void ViewCreated(ViewId view, const FrameInfo& mainFrame) = 0;
  virtual void ViewClosed(ViewId view) = 0;

  virtual void FrameNavigated(ViewId view, const FrameInfo& frame) = 0;
  virtual void FrameDetached(ViewId view, const std::string& frameKey) = 0;
  virtual void SameDocumentNavigated(ViewId view, const std::string& frameKey, const std::string& url) = 0;
  virtual void LoadingStateChanged(ViewId view, bool loading, bool canGoBack, bool canGoForward) = 0;
  virtual void LoadStarted(ViewId view, const std::string& frameKey) = 0;
  virtual void LoadFinished(ViewId view, const std::string& frameKey, int httpStatus) = 0;
  virtual void LoadFailed(ViewId view, const std::string& frameKey, cef_errorcode_t error,
                          const std::string& errorText, const std::string& failedUrl) = 0;
  virtual void TitleChanged(ViewId view, const std::string& title) = 0;
  virtual void CursorChanged(ViewId view, cef_cursor_type_t cursor) = 0;
  virtual void TooltipChanged(ViewId view, const std::string& text) = 0;
  virtual void ConsoleMessage(ViewId view, const std::string& message, const std::string& source, int line) = 0;
  virtual void Painted(ViewId view, cef_paint_element_type_t type, std::vector<CefRect> dirty,
                       std::shared_ptr<const Pixels> pixels) = 0;
  virtual void PopupShown(ViewId view, bool show) = 0;
  virtual void PopupMoved(ViewId view, const CefRect& rect) = 0;
  virtual void RendererGone(ViewId view, cef_termination_status_t status) = 0;
  virtual void ContextMenuRequested(ViewId view, const std::string& frameKey, int x, int y,
                                    const std::string& linkUrl, bool editable) = 0;

  // A page asked for a new window; the engine opened none.
  virtual void PopupRequested(ViewId view, const std::string& frameKey, const std::string& url,
                              const std::string& targetName, cef_window_open_disposition_t disposition,
                              bool userGesture) = 0;
  // A navigation to a scheme no engine handles (mailto:, a program's protocol).
  virtual void ExternalProtocolRequested(ViewId view, const std::string& url) = 0;

  // Questions.
  virtual void NavigationRequested(ViewId view, const std::string& frameKey, const RequestInfo& request,
                                   bool isRedirect, std::function<void(bool cancel)> answer) = 0;
  virtual void ResourceRequested(ViewId view, const std::string& frameKey, const RequestInfo& request,
                                 std::function<void(const RequestAnswer&)> answer) = 0;
  virtual void QuotaRequested(ViewId view, const std::string& originUrl, int64_t newSize,
                              std::function<void(bool allow)> answer) = 0;
  virtual void DialogOpened(ViewId view, cef_jsdialog_type_t type, const std::string& originUrl,
                            const std::string& message, const std::string& defaultPrompt,
                            std::function<void(bool accept, const std::string& text)> answer) = 0;
  virtual void FileChooserOpened(ViewId view, cef_file_dialog_mode_t mode, const std::vector<std::string>& accept,
                                 std::function<void(bool chosen, const std::vector<std::string>& paths)> answer) = 0;

  // The render side.
  virtual void ScriptContextCreated(ViewId view, const std::string& frameKey, int contextId,
                                    const std::string& origin) = 0;
  virtual void ScriptContextReleased(ViewId view, int contextId) = 0;
  // A page called a native function of a registered extension (`call` holds "e", the
  // extension's index, "n", the function's name, "t", this, and "a", the arguments).
  virtual void NativeFunctionCalled(ViewId view, int contextId, const Json::Value& call) = 0;
  // `editable` is meaningful only with `hasNode`.
  virtual void FocusedNodeChanged(ViewId view, const std::string& frameKey, bool hasNode, bool editable,
                                  const std::string& tagName) = 0;

  // The engine ended on its own (a crash, a killed process); it has been restarted, and every
  // view must be created again.
  virtual void EngineRestarted() = 0;
};

struct EngineStart {
  std::string profileFolder;  // host path
  std::string logFile;        // host path; empty: none
  // What runs in every frame before the page's scripts: the page runtime and the registered
  // extensions (the scripted engine ignores it).
  std::string pageScript;
  // The name of the page-to-native binding the page script uses.
  std::string bindingName;
};

class Engine {
 public:
  virtual ~Engine() = default;

  // False when the engine cannot run; no event is reported then.
  virtual bool Start(EngineEvents* events, const EngineStart& start) = 0;
  // Ends every view and the engine; no event is reported afterwards.
  virtual void Stop() = 0;

  virtual void CreateView(ViewId view, const ViewSpec& spec) = 0;
  virtual void CloseView(ViewId view) = 0;

  virtual void Navigate(ViewId view, const std::string& frameKey, const std::string& url) = 0;
  virtual void Reload(ViewId view) = 0;
  virtual void StopLoad(ViewId view) = 0;
  virtual void GoBack(ViewId view) = 0;
  virtual void GoForward(ViewId view) = 0;
  virtual void ExecuteScript(ViewId view, const std::string& frameKey, const std::string& code) = 0;

  virtual void Resize(ViewId view, int width, int height) = 0;
  virtual void SetHidden(ViewId view, bool hidden) = 0;
  // A full frame is wanted, changed or not.
  virtual void Invalidate(ViewId view) = 0;
  virtual void SetFocus(ViewId view, bool focus) = 0;
  virtual void MouseMove(ViewId view, int x, int y, uint32_t modifiers, bool leave) = 0;
  virtual void MouseClick(ViewId view, int x, int y, uint32_t modifiers, cef_mouse_button_type_t button,
                          bool up, int clickCount) = 0;
  virtual void MouseWheel(ViewId view, int x, int y, uint32_t modifiers, int deltaX, int deltaY) = 0;
  virtual void Key(ViewId view, const CefKeyEvent& event) = 0;
  virtual void CaptureLost(ViewId view) = 0;

  // Runs a page call (see PageCallResult) in the script context and waits for its answer;
  // from the render thread.
  virtual PageCallResult CallPage(ViewId view, int contextId, const Json::Value& call) = 0;
};

// Makes the engine the next library start uses.
using EngineFactory = std::function<std::unique_ptr<Engine>()>;
void SetEngineFactory(EngineFactory factory);
std::unique_ptr<Engine> MakeEngine();

}  // namespace cefstub
