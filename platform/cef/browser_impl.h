// The library's browser, host and frame objects. A Browser is one engine view; its frames
// come and go as the engine reports them. The same objects serve the browser side (the
// client's handlers) and the render side (the render-process handler, script contexts).
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_v8.h"
#include "platform/cef/engine.h"

namespace cefstub {

class Browser;
class ScriptContext;

class Frame : public CefFrame {
 public:
  Frame(CefRefPtr<Browser> browser, std::string key, int64_t identifier);
  ~Frame() override;

  bool IsValid() override;
  void LoadURL(const CefString& url) override;
  void ExecuteJavaScript(const CefString& code, const CefString& scriptUrl, int startLine) override;
  bool IsMain() override;
  bool IsFocused() override;
  CefString GetName() override;
  int64_t GetIdentifier() override { return identifier_; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override;

  const std::string& key() const { return key_; }
  void Update(const FrameInfo& info);
  void SetUrl(const std::string& url);
  void Detach();
  // Render thread.
  void SetScriptContext(CefRefPtr<ScriptContext> context);
  CefRefPtr<ScriptContext> scriptContext();
  // Drops the reference to the browser once the browser has closed.
  void ForgetBrowser();

 private:
  std::mutex lock_;
  CefRefPtr<Browser> browser_;
  const std::string key_;
  const int64_t identifier_;
  std::string parentKey_;
  std::string name_;
  std::string url_;
  bool attached_ = true;
  CefRefPtr<ScriptContext> context_;  // render thread only
  IMPLEMENT_REFCOUNTING(Frame);
};

class Browser : public CefBrowser {
 public:
  Browser(ViewId id, CefRefPtr<CefClient> client, const CefWindowInfo& windowInfo, bool isPopup,
          std::string initialUrl);
  ~Browser() override;

  CefRefPtr<CefBrowserHost> GetHost() override;
  bool CanGoBack() override { return canGoBack_; }
  void GoBack() override;
  bool CanGoForward() override { return canGoForward_; }
  void GoForward() override;
  bool IsLoading() override { return loading_; }
  void Reload() override;
  void StopLoad() override;
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == id_; }
  bool IsPopup() override { return isPopup_; }
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override;
  CefRefPtr<CefFrame> GetFrame(int64_t identifier) override;
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
  size_t GetFrameCount() override;
  void GetFrameIdentifiers(std::vector<int64_t>& identifiers) override;
  bool SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override;

  ViewId id() const { return id_; }
  CefRefPtr<CefClient> client() const { return client_; }
  const CefWindowInfo& windowInfo() const { return windowInfo_; }
  // The browser's own child window when windowed; null when windowless.
  HWND window() const { return window_; }
  void SetWindow(HWND window) { window_ = window; }

  // Frames by the engine's key; the main frame's key is known once the view exists.
  CefRefPtr<Frame> FrameByKey(const std::string& key, bool create);
  CefRefPtr<Frame> MainFrame();
  void SetMainFrameKey(const std::string& key);
  void DetachFrame(const std::string& key);

  void SetLoadingState(bool loading, bool canGoBack, bool canGoForward);
  // The view's size as the engine draws it.
  ViewSpec spec();
  void SetSpec(const ViewSpec& spec);
  // The address the browser was created with.
  const std::string& initialUrl() const { return initialUrl_; }
  // The address to load again when the view is made anew: the main frame's last one.
  std::string restartUrl();

  // Lifecycle flags: created (OnAfterCreated was raised), closing (a close was asked for),
  // recreating (the engine restarted and the view is being made again).
  std::atomic<bool> created{false};
  std::atomic<bool> closing{false};
  std::atomic<bool> recreating{false};
  std::atomic<bool> hidden{false};
  std::atomic<bool> focused{false};

  // Developer tools opened from this browser.
  CefRefPtr<Browser> devTools();
  void SetDevTools(CefRefPtr<Browser> tools);

  // Render thread: the frame's script contexts by the engine's id.
  std::map<int, CefRefPtr<ScriptContext>>& scriptContexts() { return scriptContexts_; }

  // After OnBeforeClose: forgets every frame, so frames and browser stop holding each other.
  void ReleaseFrames();

 private:
  const ViewId id_;
  const CefRefPtr<CefClient> client_;
  const CefWindowInfo windowInfo_;
  const bool isPopup_;
  std::atomic<HWND> window_{nullptr};
  std::atomic<bool> loading_{false};
  std::atomic<bool> canGoBack_{false};
  std::atomic<bool> canGoForward_{false};

  std::mutex lock_;
  ViewSpec spec_;
  std::string mainFrameKey_;
  std::map<std::string, CefRefPtr<Frame>> frames_;
  int64_t lastFrameIdentifier_ = 0;
  CefRefPtr<Browser> devTools_;
  const std::string initialUrl_;
  std::map<int, CefRefPtr<ScriptContext>> scriptContexts_;
  IMPLEMENT_REFCOUNTING(Browser);
};

class Host : public CefBrowserHost {
 public:
  explicit Host(CefRefPtr<Browser> browser) : browser_(std::move(browser)) {}

  CefRefPtr<CefBrowser> GetBrowser() override { return browser_.get(); }
  void CloseBrowser(bool forceClose) override;
  void SetFocus(bool focus) override;
  CefWindowHandle GetWindowHandle() override { return browser_->window(); }
  CefRefPtr<CefClient> GetClient() override { return browser_->client(); }
  void ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                    const CefBrowserSettings& settings, const CefPoint& inspectElementAt) override;
  void CloseDevTools() override;
  void WasResized() override;
  void WasHidden(bool hidden) override;
  void Invalidate(cef_paint_element_type_t type) override;
  void SendKeyEvent(const CefKeyEvent& event) override;
  void SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t type, bool mouseUp,
                           int clickCount) override;
  void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) override;
  void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) override;
  void SendFocusEvent(bool setFocus) override;
  void SendCaptureLostEvent() override;

 private:
  const CefRefPtr<Browser> browser_;
  IMPLEMENT_REFCOUNTING(Host);
};

// Asks the client's render handler for the view's rectangle, or a windowed browser's window
// for its size (on the UI thread), and tells the engine the size: a new view when `create`, a resize otherwise.
void ApplyViewRect(CefRefPtr<Browser> browser, bool create);

// A read-only copy of the message for the other side.
CefRefPtr<CefProcessMessage> DeliverableCopy(CefRefPtr<CefProcessMessage> message);

}  // namespace cefstub
