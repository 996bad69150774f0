// The application object the browser manager hands to the browser library. In the browser
// process (the launcher) it adds the launcher's command-line switches and makes "http" and
// "https" the cookie schemes. On the render side it installs the script extension "v8/extern"
// (the page object `ZavCefWebInstance` with `call` and `register`), owns the render side's
// script bridge, routes the bridge's process messages to it and reports whether the focused
// element of a page is editable.
//
// Threads: the command line and schemes on the thread that starts the library; the context
// on the library's UI thread; everything of the render side on the render thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "include/cef_app.h"

namespace zav_comp {

class CefJSBridge;

// The script text of the extension "v8/extern".
extern const char* const kExtensionScript;

class ClientApp : public CefApp, public CefBrowserProcessHandler, public CefRenderProcessHandler {
 public:
  // CefApp.
  void OnBeforeCommandLineProcessing(const CefString& processType, CefRefPtr<CefCommandLine> commandLine) override;
  void OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar) override;
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  // CefBrowserProcessHandler.
  void OnContextInitialized() override;

  // CefRenderProcessHandler.
  void OnWebKitInitialized() override;
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefDOMNode> node) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId sourceProcess,
                                CefRefPtr<CefProcessMessage> message) override;

  // The render side's bridge; empty until the script engine started or a browser was made.
  std::shared_ptr<CefJSBridge> jsBridge;
  std::vector<CefString> cookieableSchemes;
  // The editability last reported to the browser side.
  bool lastNodeEditable = false;

 private:
  IMPLEMENT_REFCOUNTING(ClientApp);
};

}  // namespace zav_comp
