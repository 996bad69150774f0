/*
 * Keeps a child window made by the browser library in step with the control that owns it.
 * Initialize readies the owner window and calls StartBrowser; DoCreateBrowser asks the library for
 * the child window. That request is answered later, so until then GetBrowserWindow is null and
 * moves, visibility and focus changes reach only the base control.
 */
#include "browser/cef_native_control.h"

#include "base/thread_registry.h"
#include "ui/core/event_args.h"
#include "ui/core/window.h"

namespace zav_comp {

namespace {

constexpr LONG_PTR kClipStyles = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

void AddClipStyles(HWND window) {
  // The bits are added to the present style, so all other style bits stay; without WS_CLIPCHILDREN
  // the owner's painting would draw over the page.
  if (window) SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | kClipStyles);
}

}  // namespace

CefNativeControl::~CefNativeControl() {
  // True forces the close, so a page's unload prompt cannot hold it up.
  if (CefRefPtr<CefBrowser> browser = Browser()) browser->GetHost()->CloseBrowser(true);
  Detach();
}

HWND CefNativeControl::GetBrowserWindow() const {
  CefRefPtr<CefBrowser> browser = Browser();
  return browser ? browser->GetHost()->GetWindowHandle() : nullptr;
}

void CefNativeControl::SetOwner(ui::Window* newWindow, ui::Box* newParent, bool initialize) {
  HWND owner = newWindow ? newWindow->GetHWND() : nullptr;
  if (browserHandler) browserHandler->SetOwnerWindow(owner);
  // Without a new window the child stays where it is, since SetParent with null would move it to
  // the desktop.
  if (HWND child = GetBrowserWindow(); child && owner) SetParent(child, owner);
  AddClipStyles(owner);
  Control::SetOwner(newWindow, newParent, initialize);
}

void CefNativeControl::Initialize() {
  if (!browserHandler && window) {
    AddClipStyles(window->GetHWND());
    StartBrowser();
  }
  FinishInitialize();
}

void CefNativeControl::DoCreateBrowser() {
  if (!browserHandler || browserHandler->GetMainBrowser()) return;
  CefWindowInfo info;
  info.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP;
  info.parent_window = window ? window->GetHWND() : nullptr;
  info.x = position.left;
  info.y = position.top;
  // The library wants a size, not edges: left 10 and right 810 give a width of 800.
  info.width = position.right - position.left;
  info.height = position.bottom - position.top;
  CefBrowserSettings settings;
  CefBrowserHost::CreateBrowser(info, browserHandler.get(), CefString(), settings, nullptr);
}

void CefNativeControl::SetPosition(const RECT& rect) {
  Control::SetPosition(rect);
  if (HWND child = GetBrowserWindow()) {
    SetWindowPos(child, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER);
  }
}

void CefNativeControl::ShowBrowserWindow(bool show) {
  HWND child = GetBrowserWindow();
  if (!child) return;
  if (show) {
    ShowWindow(child, SW_SHOW);
  } else {
    SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
  }
}

void CefNativeControl::SetVisibleAnimated(bool show) {
  Control::SetVisibleAnimated(show);
  ShowBrowserWindow(show);
}

void CefNativeControl::SetInternalVisible(bool show) {
  Control::SetInternalVisible(show);
  ShowBrowserWindow(show);
}

void CefNativeControl::HandleEvent(ui::EventArgs& event) {
  if (CefRefPtr<CefBrowser> browser = Browser()) {
    if (event.kind == ui::EventKind::InternalSetFocus) browser->GetHost()->SetFocus(true);
    if (event.kind == ui::EventKind::InternalKillFocus) browser->GetHost()->SetFocus(false);
  }
  Control::HandleEvent(event);
}

bool CefNativeControl::OpenDevTools(ui::Control*) {
  if (devToolsOpen) return true;
  if (CefRefPtr<CefBrowser> browser = Browser()) {
    CefWindowInfo info;
    info.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    info.window_name = CefString("cef_devtools");
    info.x = CW_USEDEFAULT;
    info.y = CW_USEDEFAULT;
    info.width = 900;
    info.height = 700;
    CefBrowserSettings settings;
    browser->GetHost()->ShowDevTools(info, new BrowserHandler(), settings, CefPoint());
    SetDevToolsOpen(true);
    return true;
  }
  // With no browser yet, the request waits for its creation and is then posted to the UI thread,
  // where this method runs again and finds the browser. Both closures are weak, so a control
  // destroyed in between is not touched.
  if (browserHandler) {
    browserHandler->RunAfterCreated(BindWeak([this] {
      ThreadRegistry::PostTask(kMainThreadId, BindWeak([this] { OpenDevTools(nullptr); }));
    }));
  }
  return true;
}

}  // namespace zav_comp
