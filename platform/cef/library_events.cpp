// What the engine reports, turned into the client's handler calls on the library's threads:
// reports and questions of the browser side on TID_UI (resource and quota questions on
// TID_IO), script contexts, native calls and focus on TID_RENDERER. Each view's events keep
// their order on each thread.
#include <shellapi.h>

#include <atomic>
#include <utility>

#include "include/cef_client.h"
#include "platform/cef/browser_impl.h"
#include "platform/cef/callbacks.h"
#include "platform/cef/browser_window.h"
#include "platform/cef/library.h"
#include "platform/cef/script_objects.h"

namespace cefstub {
namespace {

// With a null instance LoadCursorW returns shared system cursors, which nobody has to destroy.
// CT_NONE gives a null handle, meaning no visible cursor, and types without a case get the arrow.
HCURSOR CursorHandle(cef_cursor_type_t type) {
  switch (type) {
    case CT_HAND: return LoadCursorW(nullptr, IDC_HAND);
    case CT_IBEAM: return LoadCursorW(nullptr, IDC_IBEAM);
    case CT_WAIT: return LoadCursorW(nullptr, IDC_WAIT);
    case CT_CROSS: return LoadCursorW(nullptr, IDC_CROSS);
    case CT_HELP: return LoadCursorW(nullptr, IDC_HELP);
    case CT_MOVE: return LoadCursorW(nullptr, IDC_SIZEALL);
    case CT_NOTALLOWED: return LoadCursorW(nullptr, IDC_NO);
    case CT_NONE: return nullptr;
    default: return LoadCursorW(nullptr, IDC_ARROW);
  }
}

// Runs `work` with the view's browser on a library thread, when the view is known.
template <class Work>
void On(CefThreadId thread, ViewId view, Work work) {
  // The lookup happens when the event arrives, not when the task runs. The task holds its own
  // reference, so the browser object is still valid if ForgetBrowser removes it from the map in
  // between. An event for an unknown view is dropped, which is why questions that need an answer
  // do their own lookup.
  CefRefPtr<Browser> browser = Library::Get().FindBrowser(view);
  if (!browser) return;
  Library::Get().Post(thread, [browser, work = std::move(work)]() mutable { work(browser); });
}

// Render thread: tells the render side that the script contexts of the view's pages are gone.
void ReleaseScriptContexts(CefRefPtr<Browser> browser) {
  CefRefPtr<CefRenderProcessHandler> handler = Library::Get().renderHandler();
  std::map<int, CefRefPtr<ScriptContext>> contexts;
  // Emptying the map first means that a handler called in the loop cannot change what is being
  // iterated, and that a later ScriptContextReleased for one of these ids finds nothing and raises
  // no second release.
  contexts.swap(browser->scriptContexts());
  for (auto& [id, context] : contexts) {
    auto frame = static_cast<Frame*>(context->GetFrame().get());
    // The handler runs before Invalidate so that it still receives a valid context to clean up
    // with.
    if (handler) handler->OnContextReleased(browser.get(), frame, context.get());
    context->Invalidate();
    if (frame && frame->scriptContext() == context) frame->SetScriptContext(nullptr);
  }
}

// Each override takes an engine report, finds the browser by its view id and posts the handler
// call to the proper library thread. Overrides that receive an answer function also call it when
// the browser is unknown or the post is refused, because the engine would otherwise get no reply.
class LibraryEvents : public EngineEvents {
 public:
  void ViewCreated(ViewId view, const FrameInfo& mainFrame) override {
    CefRefPtr<Browser> browser = Library::Get().FindBrowser(view);
    if (!browser) return;
    // Reads and clears the flag in one step. It is set by EngineRestarted, so this call tells a
    // replacement view from a first one: the replacement goes to restartUrl, the first to
    // initialUrl.
    const bool recreating = browser->recreating.exchange(false);
    const std::string url = recreating ? browser->restartUrl() : browser->initialUrl();
    browser->SetMainFrameKey(mainFrame.key);
    browser->MainFrame()->Update(mainFrame);
    Engine& engine = Library::Get().engine();
    // The browser may have been hidden before this view existed, so the new view has to be told
    // now.
    if (browser->hidden) engine.SetHidden(view, true);
    // The client and the render side already know a recreated browser, so the two creation
    // callbacks are not raised for it again.
    if (recreating) {
      if (!url.empty()) engine.Navigate(view, mainFrame.key, url);
      return;
    }
    // The creation callbacks run on different threads, so neither can count on the other having
    // finished.
    Library::Get().Post(TID_RENDERER, [browser] {
      if (auto handler = Library::Get().renderHandler()) handler->OnBrowserCreated(browser.get());
    });
    Library::Get().Post(TID_UI, [browser] {
      browser->created = true;
      if (auto handler = browser->client()->GetLifeSpanHandler()) handler->OnAfterCreated(browser.get());
    });
    // Navigation starts after the callbacks are queued, so OnBrowserCreated and OnAfterCreated
    // stand ahead of the events of the first page on their threads.
    if (!url.empty()) engine.Navigate(view, mainFrame.key, url);
  }

  // Runs as a chain: the render thread releases the contexts and raises OnBrowserDestroyed, then
  // posts the last part to the UI thread. Posting both parts from here would let OnBeforeClose
  // overtake the render side's clean-up.
  void ViewClosed(ViewId view) override {
    On(TID_RENDERER, view, [view](CefRefPtr<Browser> browser) {
      ReleaseScriptContexts(browser);
      if (auto handler = Library::Get().renderHandler()) handler->OnBrowserDestroyed(browser.get());
      Library::Get().Post(TID_UI, [browser, view] {
        if (auto handler = browser->client()->GetLifeSpanHandler()) handler->OnBeforeClose(browser.get());
        // Comes after OnBeforeClose so that the handler can still find the browser by its id. The
        // captured reference keeps the object usable for the window call that follows.
        Library::Get().ForgetBrowser(view);
        DestroyBrowserWindow(browser->window());
      });
    });
  }

  void FrameNavigated(ViewId view, const FrameInfo& info) override {
    CefRefPtr<Browser> browser = Library::Get().FindBrowser(view);
    if (!browser) return;
    CefRefPtr<Frame> frame = browser->FrameByKey(info.key, true);
    // The frame is updated before the address report is posted, so by the time the client hears of
    // the address the frame already holds it or a newer one.
    frame->Update(info);
    ReportAddress(browser, frame, info.url);
  }

  void FrameDetached(ViewId view, const std::string& frameKey) override {
    // Detaches at once instead of queuing. Tasks posted earlier through OnFrame hold their own
    // frame reference and still run with it.
    if (CefRefPtr<Browser> browser = Library::Get().FindBrowser(view)) browser->DetachFrame(frameKey);
  }

  void SameDocumentNavigated(ViewId view, const std::string& frameKey, const std::string& url) override {
    CefRefPtr<Browser> browser = Library::Get().FindBrowser(view);
    CefRefPtr<Frame> frame = browser ? browser->FrameByKey(frameKey, false) : nullptr;
    // A same-document move only makes sense for a frame that is already known, so an unknown key
    // is ignored.
    if (!frame) return;
    frame->SetUrl(url);
    ReportAddress(browser, frame, url);
  }

  void LoadingStateChanged(ViewId view, bool loading, bool canGoBack, bool canGoForward) override {
    On(TID_UI, view, [=](CefRefPtr<Browser> browser) {
      // Stored on the UI thread whether or not there is a load handler, since ContextMenuRequested
      // later asks the browser for its back and forward state on the same thread.
      browser->SetLoadingState(loading, canGoBack, canGoForward);
      if (auto handler = browser->client()->GetLoadHandler()) {
        handler->OnLoadingStateChange(browser.get(), loading, canGoBack, canGoForward);
      }
    });
  }

  void LoadStarted(ViewId view, const std::string& frameKey) override {
    OnFrame(view, frameKey, [](CefRefPtr<Browser> browser, CefRefPtr<Frame> frame) {
      if (auto handler = browser->client()->GetLoadHandler()) handler->OnLoadStart(browser.get(), frame.get());
    });
  }

  void LoadFinished(ViewId view, const std::string& frameKey, int httpStatus) override {
    OnFrame(view, frameKey, [httpStatus](CefRefPtr<Browser> browser, CefRefPtr<Frame> frame) {
      if (auto handler = browser->client()->GetLoadHandler()) handler->OnLoadEnd(browser.get(), frame.get(), httpStatus);
    });
  }

  void LoadFailed(ViewId view, const std::string& frameKey, cef_errorcode_t error, const std::string& errorText,
                  const std::string& failedUrl) override {
    // The capture copies the strings behind the reference parameters; the task may run after this
    // method has returned and the engine's originals are gone.
    OnFrame(view, frameKey, [=](CefRefPtr<Browser> browser, CefRefPtr<Frame> frame) {
      if (auto handler = browser->client()->GetLoadHandler()) {
        handler->OnLoadError(browser.get(), frame.get(), error, errorText, failedUrl);
      }
    });
  }

  void TitleChanged(ViewId view, const std::string& title) override {
    On(TID_UI, view, [title](CefRefPtr<Browser> browser) {
      if (auto handler = browser->client()->GetDisplayHandler()) handler->OnTitleChange(browser.get(), title);
    });
  }

  void CursorChanged(ViewId view, cef_cursor_type_t cursor) override {
    On(TID_UI, view, [cursor](CefRefPtr<Browser> browser) {
      if (auto handler = browser->client()->GetRenderHandler()) {
        handler->OnCursorChange(browser.get(), CursorHandle(cursor), cursor);
      }
    });
  }

  void TooltipChanged(ViewId view, const std::string& text) override {
    On(TID_UI, view, [text](CefRefPtr<Browser> browser) {
      // OnTooltip takes a changeable string, so it gets a local copy; edits made by the handler go
      // no further.
      CefString shown(text);
      if (auto handler = browser->client()->GetDisplayHandler()) handler->OnTooltip(browser.get(), shown);
    });
  }

  void ConsoleMessage(ViewId view, const std::string& message, const std::string& source, int line) override {
    On(TID_UI, view, [=](CefRefPtr<Browser> browser) {
      if (auto handler = browser->client()->GetDisplayHandler()) {
        handler->OnConsoleMessage(browser.get(), message, source, line);
      }
    });
  }

  void Painted(ViewId view, cef_paint_element_type_t type, std::vector<CefRect> dirty,
               std::shared_ptr<const Pixels> pixels) override {
    // The task shares ownership of the pixel buffer, which keeps the picture alive until the UI
    // thread has drawn it or passed it on.
    On(TID_UI, view, [type, dirty = std::move(dirty), pixels](CefRefPtr<Browser> browser) {
      // A windowed browser's pages go into its window; its pop-up widgets are drawn into the
      // page by the engine.
      if (HWND window = browser->window()) {
        if (type == PET_VIEW) PaintBrowserWindow(window, *pixels);
        return;
      }
      if (auto handler = browser->client()->GetRenderHandler()) {
        // The handler gets a bare pointer into the shared buffer and must copy whatever it wants
        // to keep after OnPaint returns.
        handler->OnPaint(browser.get(), type, dirty, pixels->bytes.data(), pixels->width, pixels->height);
      }
    });
  }

  void PopupShown(ViewId view, bool show) override {
    On(TID_UI, view, [show](CefRefPtr<Browser> browser) {
      if (auto handler = browser->client()->GetRenderHandler()) handler->OnPopupShow(browser.get(), show);
    });
  }

  void PopupMoved(ViewId view, const CefRect& rect) override {
    On(TID_UI, view, [rect](CefRefPtr<Browser> browser) {
      if (auto handler = browser->client()->GetRenderHandler()) handler->OnPopupSize(browser.get(), rect);
    });
  }

  void RendererGone(ViewId view, cef_termination_status_t status) override {
    // Goes through the render thread first, so the script contexts are released before the client
    // hears of the termination on the UI thread. Unlike ViewClosed, this leaves the browser
    // registered.
    On(TID_RENDERER, view, [status](CefRefPtr<Browser> browser) {
      ReleaseScriptContexts(browser);
      Library::Get().Post(TID_UI, [browser, status] {
        if (auto handler = browser->client()->GetRequestHandler()) {
          handler->OnRenderProcessTerminated(browser.get(), status);
        }
      });
    });
  }

  void ContextMenuRequested(ViewId view, const std::string& frameKey, int x, int y, const std::string& linkUrl,
                            bool editable) override {
    OnFrame(view, frameKey, [=](CefRefPtr<Browser> browser, CefRefPtr<Frame> frame) {
      CefRefPtr<CefContextMenuHandler> handler = browser->client()->GetContextMenuHandler();
      if (!handler) return;
      // The default menu follows the browser's back and forward state, and the handler may then
      // edit it through the model.
      CefRefPtr<MenuModel> model = MakeDefaultContextMenu(browser->CanGoBack(), browser->CanGoForward());
      CefRefPtr<ContextMenuParams> params = new ContextMenuParams(x, y, linkUrl, frame->GetURL().ToString(), editable);
      handler->OnBeforeContextMenu(browser.get(), frame.get(), params.get(), model.get());
      // A menu left with items would show here; the engine draws no menus of its own.
    });
  }

  void PopupRequested(ViewId view, const std::string& frameKey, const std::string& url, const std::string& targetName,
                      cef_window_open_disposition_t disposition, bool userGesture) override {
    OnFrame(view, frameKey, [=](CefRefPtr<Browser> browser, CefRefPtr<Frame> frame) {
      CefRefPtr<CefLifeSpanHandler> handler = browser->client()->GetLifeSpanHandler();
      CefPopupFeatures features;
      CefWindowInfo windowInfo;
      // The pop-up starts with its opener's windowless setting and parent window; the handler may
      // change both before the browser is made.
      windowInfo.windowless_rendering_enabled = browser->windowInfo().windowless_rendering_enabled;
      windowInfo.parent_window = browser->windowInfo().parent_window;
      CefRefPtr<CefClient> client = browser->client();
      CefBrowserSettings settings;
      bool noScriptAccess = false;
      // A true result cancels the pop-up. Without a handler, or on false, it goes ahead. The
      // handler can also replace client, and setting it to null means that no browser is created.
      if (handler && handler->OnBeforePopup(browser.get(), frame.get(), url, targetName, disposition, userGesture,
                                            features, windowInfo, client, settings, &noScriptAccess)) {
        return;
      }
      if (client) Library::Get().CreateBrowser(windowInfo, client, url, true);
    });
  }

  void ExternalProtocolRequested(ViewId view, const std::string& url) override {
    On(TID_UI, view, [url](CefRefPtr<Browser> browser) {
      // Starts as false, so without a request handler, or with one that leaves it alone, nothing
      // is launched.
      bool allow = false;
      if (auto handler = browser->client()->GetRequestHandler()) handler->OnProtocolExecution(browser.get(), url, allow);
      if (allow) ShellExecuteW(nullptr, L"open", CefString(url).ToWString().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    });
  }

  void NavigationRequested(ViewId view, const std::string& frameKey, const RequestInfo& request, bool isRedirect,
                           std::function<void(bool)> answer) override {
    CefRefPtr<Browser> browser = Library::Get().FindBrowser(view);
    // The answer tells whether to cancel the navigation, so false lets it go on. That is also the
    // outcome when there is no browser, no handler or no running library.
    if (!browser) return answer(false);
    CefRefPtr<Frame> frame = browser->FrameByKey(frameKey, true);
    // Navigations and resource requests draw from one counter: if a navigation comes first and
    // gets 1, the resource request after it gets 2.
    const uint64_t identifier = ++requestIdentifier_;
    const bool posted = Library::Get().Post(TID_UI, [=] {
      CefRefPtr<CefRequestHandler> handler = browser->client()->GetRequestHandler();
      CefRefPtr<Request> question = new Request(request, identifier, true);
      answer(handler && handler->OnBeforeBrowse(browser.get(), frame.get(), question.get(), isRedirect));
    });
    // A refused post means the task will never run, so the answer has to be given here; an
    // accepted one answers from the task. The two cases cannot both happen.
    if (!posted) answer(false);
  }

  void ResourceRequested(ViewId view, const std::string& frameKey, const RequestInfo& request,
                         std::function<void(const RequestAnswer&)> answer) override {
    CefRefPtr<Browser> browser = Library::Get().FindBrowser(view);
    if (!browser) return answer(RequestAnswer{});
    CefRefPtr<Frame> frame = browser->FrameByKey(frameKey, true);
    const uint64_t identifier = ++requestIdentifier_;
    const bool posted = Library::Get().Post(TID_IO, [=] {
      CefRefPtr<Request> question = new Request(request, identifier, false);
      // The callback holds on to the request and builds the answer from it only when called, so
      // changes the handler made to the request up to then are taken into account.
      CefRefPtr<RequestCallback> callback =
          new RequestCallback([question, answer](bool allow) { answer(question->Answer(allow)); });
      CefRefPtr<CefRequestHandler> handler = browser->client()->GetRequestHandler();
      const cef_return_value_t verdict =
          handler ? handler->OnBeforeResourceLoad(browser.get(), frame.get(), question.get(), callback.get()) : RV_CONTINUE;
      // RV_CONTINUE and RV_CANCEL are settled here. For RV_CONTINUE_ASYNC neither line applies,
      // and the client decides later through the callback it was given.
      if (verdict == RV_CONTINUE) callback->Continue(true);
      if (verdict == RV_CANCEL) callback->Cancel();
    });
    if (!posted) answer(RequestAnswer{});
  }

  void QuotaRequested(ViewId view, const std::string& originUrl, int64_t newSize,
                      std::function<void(bool)> answer) override {
    CefRefPtr<Browser> browser = Library::Get().FindBrowser(view);
    if (!browser) return answer(false);
    const bool posted = Library::Get().Post(TID_IO, [=] {
      CefRefPtr<RequestCallback> callback = new RequestCallback(answer);
      CefRefPtr<CefRequestHandler> handler = browser->client()->GetRequestHandler();
      // When the handler returns true, it has taken over the callback and may answer later. With
      // no handler, or on false, the request for more space is refused.
      if (!handler || !handler->OnQuotaRequest(browser.get(), originUrl, newSize, callback.get())) callback->Cancel();
    });
    if (!posted) answer(false);
  }

  void DialogOpened(ViewId view, cef_jsdialog_type_t type, const std::string& originUrl, const std::string& message,
                    const std::string& defaultPrompt, std::function<void(bool, const std::string&)> answer) override {
    CefRefPtr<Browser> browser = Library::Get().FindBrowser(view);
    if (!browser) return answer(false, std::string());
    const bool posted = Library::Get().Post(TID_UI, [=] {
      CefRefPtr<JSDialogCallback> callback =
          new JSDialogCallback([answer](bool success, const CefString& input) { answer(success, input.ToString()); });
      CefRefPtr<CefJSDialogHandler> handler = browser->client()->GetJSDialogHandler();
      bool suppress = false;
      // True means the client shows the dialog itself and will answer through the callback,
      // possibly long after this task has ended.
      if (handler && handler->OnJSDialog(browser.get(), originUrl, type, message, defaultPrompt, callback.get(), suppress)) {
        return;
      }
      // Suppressed, or the library's own dialog, which nobody can answer here: the page's
      // call returns as if cancelled.
      callback->Continue(false, CefString());
    });
    if (!posted) answer(false, std::string());
  }

  void FileChooserOpened(ViewId view, cef_file_dialog_mode_t mode, const std::vector<std::string>& accept,
                         std::function<void(bool, const std::vector<std::string>&)> answer) override {
    CefRefPtr<Browser> browser = Library::Get().FindBrowser(view);
    if (!browser) return answer(false, {});
    const bool posted = Library::Get().Post(TID_UI, [=] {
      // Translates the client's strings into the plain strings the engine's answer function takes;
      // the callback can outlive this task because it holds its own copy of that function.
      CefRefPtr<FileDialogCallback> callback = new FileDialogCallback(
          [answer](bool chosen, const std::vector<CefString>& paths) {
            std::vector<std::string> names;
            for (const CefString& path : paths) names.push_back(path.ToString());
            answer(chosen, names);
          });
      std::vector<CefString> filters(accept.begin(), accept.end());
      CefRefPtr<CefDialogHandler> handler = browser->client()->GetDialogHandler();
      // A true result leaves the choice to the client. Otherwise the chooser is cancelled below,
      // so the page's request does not stay open.
      if (handler && handler->OnFileDialog(browser.get(), mode, CefString(), CefString(), filters, 0, callback.get())) {
        return;
      }
      callback->Cancel();
    });
    if (!posted) answer(false, {});
  }

  void ScriptContextCreated(ViewId view, const std::string& frameKey, int contextId, const std::string& origin) override {
    On(TID_RENDERER, view, [=](CefRefPtr<Browser> browser) {
      CefRefPtr<Frame> frame = browser->FrameByKey(frameKey, true);
      CefRefPtr<ScriptContext> context = new ScriptContext(browser, frame, contextId, origin);
      // Entered in the map and set on the frame before OnContextCreated, so both lookups already
      // work while the handler runs. These overrides touch the map on the render thread, which is
      // why it needs no lock here.
      browser->scriptContexts()[contextId] = context;
      frame->SetScriptContext(context);
      if (auto handler = Library::Get().renderHandler()) handler->OnContextCreated(browser.get(), frame.get(), context.get());
    });
  }

  void ScriptContextReleased(ViewId view, int contextId) override {
    On(TID_RENDERER, view, [contextId](CefRefPtr<Browser> browser) {
      auto found = browser->scriptContexts().find(contextId);
      // The id may be gone already because ReleaseScriptContexts emptied the map after a crash or
      // close; the release was reported then.
      if (found == browser->scriptContexts().end()) return;
      CefRefPtr<ScriptContext> context = found->second;
      browser->scriptContexts().erase(found);
      auto frame = static_cast<Frame*>(context->GetFrame().get());
      if (auto handler = Library::Get().renderHandler()) handler->OnContextReleased(browser.get(), frame, context.get());
      context->Invalidate();
      // The frame may have moved on to a newer context. If context 7 replaced 3 in this frame,
      // releasing 3 must leave 7 in place, so the link is cleared only when it still points at the
      // one released.
      if (frame && frame->scriptContext() == context) frame->SetScriptContext(nullptr);
    });
  }

  void NativeFunctionCalled(ViewId view, int contextId, const Json::Value& call) override {
    On(TID_RENDERER, view, [contextId, call](CefRefPtr<Browser> browser) {
      auto found = browser->scriptContexts().find(contextId);
      if (found == browser->scriptContexts().end() || !found->second->IsValid()) return;
      CefRefPtr<ScriptContext> context = found->second;
      // In the message "e" is the extension's position in registration order, "n" the function
      // name, "a" the arguments and "t" the object it was called on. With "e" as 1 and "a" as [5],
      // the second extension's handler runs with one argument. A missing or non-integer "e"
      // becomes -1, finds no handler and ends the call.
      CefRefPtr<CefV8Handler> handler = Library::Get().ExtensionHandler(call["e"].isInt() ? call["e"].asInt() : -1);
      if (!handler || !call["n"].isString()) return;
      CefV8ValueList arguments;
      if (call["a"].isArray()) {
        for (const Json::Value& argument : call["a"]) arguments.push_back(context->ValueFrom(argument));
      }
      CefRefPtr<CefV8Value> object = context->ValueFrom(call["t"]);
      CefRefPtr<CefV8Value> result;
      CefString exception;
      // Makes this the current context while the native code runs. The push and pop must stay
      // paired around Execute, or later calls would see the wrong context.
      PushCurrentContext(context);
      handler->Execute(call["n"].asString(), object, arguments, result, exception);
      PopCurrentContext();
      // The page's call has returned already: a native exception is raised in the page on its
      // own, where the page's error handlers see it.
      if (!exception.empty()) {
        Json::Value raise;
        raise["op"] = "raise";
        raise["m"] = exception.ToString();
        context->Call(raise);
      }
    });
  }

  void FocusedNodeChanged(ViewId view, const std::string& frameKey, bool hasNode, bool editable,
                          const std::string& tagName) override {
    On(TID_RENDERER, view, [=](CefRefPtr<Browser> browser) {
      CefRefPtr<Frame> frame = browser->FrameByKey(frameKey, false);
      // Falls back to the main frame when the key is not known, so the focus report still reaches
      // the handler.
      if (!frame) frame = browser->MainFrame();
      // A null node tells the handler that nothing has the focus any more.
      CefRefPtr<CefDOMNode> node = hasNode ? new DomNode(editable, tagName) : nullptr;
      if (auto handler = Library::Get().renderHandler()) handler->OnFocusedNodeChanged(browser.get(), frame.get(), node);
    });
  }

  void EngineRestarted() override {
    // With browser 1 closing and browser 2 open, 1 is taken through ViewClosed to finish its
    // close, while 2 is reported as crashed and gets a new view under its old id. The client
    // therefore keeps the same browser object across the restart.
    for (CefRefPtr<Browser> browser : Library::Get().LiveBrowsers()) {
      if (browser->closing) {
        ViewClosed(browser->id());
        continue;
      }
      RendererGone(browser->id(), TS_PROCESS_CRASHED);
      // Must be set before CreateView, because ViewCreated may arrive at once and would otherwise
      // treat the view as a first one and raise the creation callbacks again.
      browser->recreating = true;
      Library::Get().engine().CreateView(browser->id(), browser->spec());
    }
  }

 private:
  template <class Work>
  static void OnFrame(ViewId view, const std::string& frameKey, Work work) {
    // Like On, but for the UI thread and with the frame also resolved at event time, so the
    // handler gets the frame the event was about even if it is detached before the task runs.
    CefRefPtr<Browser> browser = Library::Get().FindBrowser(view);
    if (!browser) return;
    CefRefPtr<Frame> frame = browser->FrameByKey(frameKey, true);
    Library::Get().Post(TID_UI, [browser, frame, work = std::move(work)] { work(browser, frame); });
  }

  static void ReportAddress(CefRefPtr<Browser> browser, CefRefPtr<Frame> frame, const std::string& url) {
    // Posted for subframes as well as the main frame; the handler tells them apart by the frame it
    // is given.
    Library::Get().Post(TID_UI, [browser, frame, url] {
      if (auto handler = browser->client()->GetDisplayHandler()) handler->OnAddressChange(browser.get(), frame.get(), url);
    });
  }

  // Atomic so that numbers stay distinct if events arrive on several threads. The count begins
  // again with each LibraryEvents object, and Initialize makes a new one per start.
  std::atomic<uint64_t> requestIdentifier_{0};
};

}  // namespace

std::unique_ptr<EngineEvents> MakeLibraryEvents() { return std::make_unique<LibraryEvents>(); }

}  // namespace cefstub
