/*
 * Puts CEF's browser, frame and host interfaces in front of one Engine, which is addressed by view
 * id and frame key. Navigation, script, input and focus calls go straight to the engine while the
 * library runs and are dropped otherwise; process messages and size changes are posted to the
 * library's threads. Hosts act on the state kept in their Browser. A Browser owns its frames by
 * key and each Frame refers back to its Browser, so ReleaseFrames has to run at the end to break
 * that cycle. Locks are held for copying or changing members, not across engine calls.
 */
#include "platform/cef/browser_impl.h"

#include <algorithm>
#include <utility>

#include "platform/cef/browser_window.h"
#include "platform/cef/library.h"
#include "platform/cef/library_thread.h"
#include "platform/cef/script_objects.h"

namespace cefstub {
namespace {

// What the developer tools show: the engine has no tools front end of its own.
constexpr const char* kDevToolsPage =
    "data:text/html,<title>Developer tools</title><p>Developer tools are not available in this build.";

// Null unless the library is running. Callers ask again for each request instead of keeping the
// pointer, so a call made before the start or after the shutdown does nothing.
Engine* RunningEngine() {
  Library& library = Library::Get();
  return library.IsRunning() ? &library.engine() : nullptr;
}

}  // namespace

// ---- Frame

Frame::Frame(CefRefPtr<Browser> browser, std::string key, int64_t identifier)
    : browser_(std::move(browser)), key_(std::move(key)), identifier_(identifier) {}

Frame::~Frame() = default;

bool Frame::IsValid() {
  std::lock_guard<std::mutex> hold(lock_);
  // Two ways to become invalid: Detach clears only the flag, ForgetBrowser clears the browser as
  // well.
  return attached_ && browser_;
}

void Frame::LoadURL(const CefString& url) {
  CefRefPtr<Browser> browser;
  {
    // The browser is copied out under the lock and the engine is called after its release. The
    // copy keeps the browser alive if ForgetBrowser runs meanwhile, and code that comes back to
    // this frame during the call can take the lock, which is not recursive.
    std::lock_guard<std::mutex> hold(lock_);
    if (!attached_ || !browser_) return;
    browser = browser_;
  }
  if (Engine* engine = RunningEngine()) engine->Navigate(browser->id(), key_, url.ToString());
}

// The script's URL and start line are not passed on; the engine gets only the code and the frame
// to run it in.
void Frame::ExecuteJavaScript(const CefString& code, const CefString&, int) {
  CefRefPtr<Browser> browser;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!attached_ || !browser_) return;
    browser = browser_;
  }
  if (Engine* engine = RunningEngine()) engine->ExecuteScript(browser->id(), key_, code.ToString());
}

bool Frame::IsMain() {
  std::lock_guard<std::mutex> hold(lock_);
  // A frame is the main one when it has no parent key, so a frame that Update has not filled in
  // yet also counts as main.
  return parentKey_.empty();
}

// Focus is not followed per frame: the main frame stands for the whole page, in agreement with
// Browser::GetFocusedFrame.
bool Frame::IsFocused() { return IsMain(); }

CefString Frame::GetName() {
  std::lock_guard<std::mutex> hold(lock_);
  return name_;
}

CefRefPtr<CefFrame> Frame::GetParent() {
  CefRefPtr<Browser> browser;
  std::string parent;
  {
    std::lock_guard<std::mutex> hold(lock_);
    browser = browser_;
    parent = parentKey_;
  }
  if (!browser || parent.empty()) return nullptr;
  // Looks the parent up without creating it, so a parent already removed from the browser's map
  // gives null and does not come back as an empty frame.
  return browser->FrameByKey(parent, false).get();
}

CefString Frame::GetURL() {
  std::lock_guard<std::mutex> hold(lock_);
  return url_;
}

CefRefPtr<CefBrowser> Frame::GetBrowser() {
  std::lock_guard<std::mutex> hold(lock_);
  return browser_.get();
}

CefRefPtr<CefV8Context> Frame::GetV8Context() {
  // The script context belongs to the renderer thread, so other threads get null. context_ is not
  // covered by lock_, and SetScriptContext and scriptContext check no thread themselves; their
  // callers have to keep to the same rule.
  if (!Library::Get().CurrentlyOn(TID_RENDERER)) return nullptr;
  return context_.get();
}

void Frame::Update(const FrameInfo& info) {
  std::lock_guard<std::mutex> hold(lock_);
  parentKey_ = info.parentKey;
  name_ = info.name;
  url_ = info.url;
  // An update also attaches again a frame that was detached. It does not restore browser_, so
  // after ForgetBrowser the frame stays invalid.
  attached_ = true;
}

void Frame::SetUrl(const std::string& url) {
  std::lock_guard<std::mutex> hold(lock_);
  url_ = url;
}

void Frame::Detach() {
  std::lock_guard<std::mutex> hold(lock_);
  // The browser reference stays, so GetBrowser still answers for a detached frame while LoadURL
  // and ExecuteJavaScript do nothing.
  attached_ = false;
}

void Frame::SetScriptContext(CefRefPtr<ScriptContext> context) { context_ = std::move(context); }

CefRefPtr<ScriptContext> Frame::scriptContext() { return context_; }

void Frame::ForgetBrowser() {
  std::lock_guard<std::mutex> hold(lock_);
  attached_ = false;
  browser_ = nullptr;
}

// ---- Browser

Browser::Browser(ViewId id, CefRefPtr<CefClient> client, const CefWindowInfo& windowInfo, bool isPopup,
                 std::string initialUrl)
    : id_(id), client_(std::move(client)), windowInfo_(windowInfo), isPopup_(isPopup),
      initialUrl_(std::move(initialUrl)) {}

Browser::~Browser() = default;

// Every call makes a new Host. That works because flags such as closing, hidden and focused live
// in the Browser, so all its hosts act on the same state.
CefRefPtr<CefBrowserHost> Browser::GetHost() { return new Host(this); }

void Browser::GoBack() {
  if (Engine* engine = RunningEngine()) engine->GoBack(id_);
}

void Browser::GoForward() {
  if (Engine* engine = RunningEngine()) engine->GoForward(id_);
}

void Browser::Reload() {
  if (Engine* engine = RunningEngine()) engine->Reload(id_);
}

void Browser::StopLoad() {
  if (Engine* engine = RunningEngine()) engine->StopLoad(id_);
}

CefRefPtr<CefFrame> Browser::GetMainFrame() { return MainFrame().get(); }

CefRefPtr<CefFrame> Browser::GetFocusedFrame() { return MainFrame().get(); }

CefRefPtr<CefFrame> Browser::GetFrame(int64_t identifier) {
  std::lock_guard<std::mutex> hold(lock_);
  for (const auto& [key, frame] : frames_) {
    // The map is keyed by the engine's frame key, so finding a frame by its identifier takes a
    // walk through all of them.
    if (frame->GetIdentifier() == identifier) return frame.get();
  }
  return nullptr;
}

CefRefPtr<CefFrame> Browser::GetFrame(const CefString& name) {
  // The frames are copied first because GetName takes the frame's own lock, which is thus not
  // waited for under the browser's lock. Names need not be unique: the first match in key order
  // wins, and an empty name finds the first unnamed frame.
  std::vector<CefRefPtr<Frame>> frames;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& [key, frame] : frames_) frames.push_back(frame);
  }
  for (const auto& frame : frames) {
    if (frame->GetName() == name) return frame.get();
  }
  return nullptr;
}

size_t Browser::GetFrameCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return frames_.size();
}

void Browser::GetFrameIdentifiers(std::vector<int64_t>& identifiers) {
  std::lock_guard<std::mutex> hold(lock_);
  identifiers.clear();
  for (const auto& [key, frame] : frames_) identifiers.push_back(frame->GetIdentifier());
}

// Both CEF processes are threads of this one here. A message for PID_RENDERER runs on TID_RENDERER
// and is reported as coming from PID_BROWSER; any other target reaches the client on TID_UI as
// coming from PID_RENDERER. The tasks hold self, which keeps the browser alive until they have
// run. The result is that of posting and does not tell whether a handler took the message.
bool Browser::SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) {
  if (!message) return false;
  CefRefPtr<CefProcessMessage> copy = DeliverableCopy(message);
  CefRefPtr<Browser> self(this);
  Library& library = Library::Get();
  if (target == PID_RENDERER) {
    return library.Post(TID_RENDERER, [self, copy] {
      if (CefRefPtr<CefRenderProcessHandler> handler = Library::Get().renderHandler()) {
        handler->OnProcessMessageReceived(self.get(), PID_BROWSER, copy);
      }
    });
  }
  return library.Post(TID_UI, [self, copy] { self->client_->OnProcessMessageReceived(self.get(), PID_RENDERER, copy); });
}

// Search and insertion happen under one lock, so two threads asking for the same new key get the
// same frame. Identifiers only count up: a key that was detached and is created again gets a new
// one, and the old identifier no longer finds anything.
CefRefPtr<Frame> Browser::FrameByKey(const std::string& key, bool create) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = frames_.find(key);
  if (found != frames_.end()) return found->second;
  if (!create) return nullptr;
  CefRefPtr<Frame> frame = new Frame(this, key, ++lastFrameIdentifier_);
  frames_.emplace(key, frame);
  return frame;
}

CefRefPtr<Frame> Browser::MainFrame() {
  std::string key;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Only the key is copied here, because FrameByKey takes the same non-recursive lock and
    // calling it inside this block would deadlock.
    key = mainFrameKey_;
  }
  return key.empty() ? nullptr : FrameByKey(key, false);
}

void Browser::SetMainFrameKey(const std::string& key) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    mainFrameKey_ = key;
  }
  // Creates the frame at once, so that MainFrame has something to return before the engine reports
  // any details. A former main frame stays in the map until DetachFrame is called for it.
  FrameByKey(key, true);
}

void Browser::DetachFrame(const std::string& key) {
  CefRefPtr<Frame> frame;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = frames_.find(key);
    // The current main frame is never removed. When the main frame changes, SetMainFrameKey has to
    // come first; only then can the old key be detached.
    if (found == frames_.end() || key == mainFrameKey_) return;
    frame = found->second;
    frames_.erase(found);
  }
  frame->Detach();
}

void Browser::SetLoadingState(bool loading, bool canGoBack, bool canGoForward) {
  loading_ = loading;
  canGoBack_ = canGoBack;
  canGoForward_ = canGoForward;
}

ViewSpec Browser::spec() {
  std::lock_guard<std::mutex> hold(lock_);
  return spec_;
}

void Browser::SetSpec(const ViewSpec& spec) {
  std::lock_guard<std::mutex> hold(lock_);
  spec_ = spec;
}

std::string Browser::restartUrl() {
  CefRefPtr<Frame> main = MainFrame();
  std::string url = main ? main->GetURL().ToString() : std::string();
  // The initial address serves as long as the main frame is absent or has no URL yet, for example
  // right after SetMainFrameKey created it.
  return url.empty() ? initialUrl_ : url;
}

CefRefPtr<Browser> Browser::devTools() {
  std::lock_guard<std::mutex> hold(lock_);
  return devTools_;
}

void Browser::SetDevTools(CefRefPtr<Browser> tools) {
  std::lock_guard<std::mutex> hold(lock_);
  devTools_ = std::move(tools);
}

// Breaks the reference cycle between browser and frames; without it neither count could reach
// zero. The map is swapped out so that the frames' locks are taken after the browser's is
// released. Frames a client still holds live on, but are no longer valid.
void Browser::ReleaseFrames() {
  std::map<std::string, CefRefPtr<Frame>> frames;
  {
    std::lock_guard<std::mutex> hold(lock_);
    frames.swap(frames_);
    devTools_ = nullptr;
  }
  for (auto& [key, frame] : frames) frame->ForgetBrowser();
}

// ---- Host

void Host::CloseBrowser(bool) {
  // The exchange lets only the first call through, even when two threads close at once, so the
  // engine is told once. The force argument makes no difference.
  if (browser_->closing.exchange(true)) return;
  CloseDevTools();
  if (Engine* engine = RunningEngine()) engine->CloseView(browser_->id());
}

void Host::SetFocus(bool focus) {
  // A windowed browser's page has the focus while its window has the keyboard focus.
  if (focus && browser_->window()) return FocusBrowserWindow(browser_->window());
  // Reached for a browser without a window and for every loss of focus: the page is told, but the
  // window's keyboard focus is not moved.
  SendFocusEvent(focus);
}

void Host::ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefBrowserSettings&,
                        const CefPoint&) {
  // While tools are open a second call changes nothing, and a null client is refused. The tools
  // are a browser of their own, with their own view and host.
  if (browser_->devTools() || !client || !Library::Get().IsRunning()) return;
  browser_->SetDevTools(Library::Get().CreateBrowser(windowInfo, client, kDevToolsPage, false));
}

void Host::CloseDevTools() {
  CefRefPtr<Browser> tools = browser_->devTools();
  if (!tools) return;
  // The link is cleared before the tools close, so a repeated call finds nothing to close and
  // ShowDevTools can open new ones.
  browser_->SetDevTools(nullptr);
  tools->GetHost()->CloseBrowser(true);
}

void Host::WasResized() { ApplyViewRect(browser_, false); }

void Host::WasHidden(bool hidden) {
  // Recorded even when no engine takes the call; SendFocusEvent does the same with the focus.
  browser_->hidden = hidden;
  if (Engine* engine = RunningEngine()) engine->SetHidden(browser_->id(), hidden);
}

void Host::Invalidate(cef_paint_element_type_t type) {
  // Only the view itself can be repainted; requests for the pop-up layer are ignored.
  if (type != PET_VIEW) return;
  if (Engine* engine = RunningEngine()) engine->Invalidate(browser_->id());
}

void Host::SendKeyEvent(const CefKeyEvent& event) {
  if (Engine* engine = RunningEngine()) engine->Key(browser_->id(), event);
}

void Host::SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t type, bool mouseUp,
                               int clickCount) {
  if (Engine* engine = RunningEngine()) {
    engine->MouseClick(browser_->id(), event.x, event.y, event.modifiers, type, mouseUp, clickCount);
  }
}

void Host::SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) {
  if (Engine* engine = RunningEngine()) engine->MouseMove(browser_->id(), event.x, event.y, event.modifiers, mouseLeave);
}

void Host::SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) {
  if (Engine* engine = RunningEngine()) {
    engine->MouseWheel(browser_->id(), event.x, event.y, event.modifiers, deltaX, deltaY);
  }
}

void Host::SendFocusEvent(bool setFocus) {
  browser_->focused = setFocus;
  if (Engine* engine = RunningEngine()) engine->SetFocus(browser_->id(), setFocus);
}

void Host::SendCaptureLostEvent() {
  if (Engine* engine = RunningEngine()) engine->CaptureLost(browser_->id());
}

// ---- View geometry

void ApplyViewRect(CefRefPtr<Browser> browser, bool create) {
  Library::Get().Post(TID_UI, [browser, create] {
    const CefWindowInfo& info = browser->windowInfo();
    ViewSpec spec = browser->spec();
    spec.transparent = info.transparent_painting_enabled != 0;
    spec.width = info.width;
    spec.height = info.height;
    if (HWND window = browser->window()) {
      BrowserWindowSize(window, spec.width, spec.height);
    } else if (info.windowless_rendering_enabled) {
      CefRect rect;
      CefRefPtr<CefRenderHandler> handler = browser->client()->GetRenderHandler();
      if (handler && handler->GetViewRect(browser.get(), rect)) {
        spec.width = rect.width;
        spec.height = rect.height;
      }
    }
    // An engine draws nothing into an empty view; the smallest view it keeps is one pixel.
    spec.width = std::max(spec.width, 1);
    spec.height = std::max(spec.height, 1);
    // Has to be compared before SetSpec, or the new size would be measured against itself and no
    // resize would be sent. A stored 800 x 600 against a new 800 x 600 sends nothing, 800 x 601
    // sends Resize. Creation counts as a change whatever the size, since the view does not exist
    // yet.
    const bool changed = create || spec.width != browser->spec().width || spec.height != browser->spec().height;
    browser->SetSpec(spec);
    Engine* engine = RunningEngine();
    if (!engine || !changed) return;
    if (create) {
      engine->CreateView(browser->id(), spec);
    } else {
      engine->Resize(browser->id(), spec.width, spec.height);
    }
  });
}

}  // namespace cefstub

// Fails without a client or while the library is not running. The browser settings and the request
// context have no effect here.
bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                                   const CefBrowserSettings&, CefRefPtr<CefRequestContext>) {
  cefstub::Library& library = cefstub::Library::Get();
  if (!client || !library.IsRunning()) return false;
  return library.CreateBrowser(windowInfo, client, url.ToString(), false) != nullptr;
}
