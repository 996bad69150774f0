// The library's start-up and shutdown, and the application object through which the program
// takes part in it, in the browser process and in render processes.
#pragma once

#include "include/cef_browser.h"
#include "include/cef_command_line.h"
#include "include/cef_dom.h"
#include "include/cef_v8.h"

class CefSchemeRegistrar : public virtual CefBase {
 public:
  virtual bool AddCustomScheme(const CefString& schemeName, bool isStandard, bool isLocal,
                               bool isDisplayIsolated) = 0;
};

class CefBrowserProcessHandler : public virtual CefBase {
 public:
  // On the UI thread once the library's context exists.
  virtual void OnContextInitialized() {}
  virtual void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> commandLine) { (void)commandLine; }
};

class CefRenderProcessHandler : public virtual CefBase {
 public:
  virtual void OnWebKitInitialized() {}
  virtual void OnBrowserCreated(CefRefPtr<CefBrowser> browser) { (void)browser; }
  virtual void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) { (void)browser; }
  virtual void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) {
    (void)browser, (void)frame, (void)context;
  }
  virtual void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) {
    (void)browser, (void)frame, (void)context;
  }
  // The focused element changed; `node` is null when nothing has the focus.
  virtual void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefDOMNode> node) {
    (void)browser, (void)frame, (void)node;
  }
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId sourceProcess,
                                        CefRefPtr<CefProcessMessage> message) {
    (void)browser, (void)sourceProcess, (void)message;
    return false;
  }
};

class CefApp : public virtual CefBase {
 public:
  // `processType` is empty in the browser process.
  virtual void OnBeforeCommandLineProcessing(const CefString& processType,
                                             CefRefPtr<CefCommandLine> commandLine) {
    (void)processType, (void)commandLine;
  }
  virtual void OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar) { (void)registrar; }
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// For a process the library started as one of its sub-processes: runs it and returns its exit
// code (0 or more). In the program's own process: -1 at once.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* sandboxInfo);
// Starts the library in the program's process; false when it cannot run. Once per process.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application,
                   void* sandboxInfo);
// Ends what CefInitialize started, on the thread that called it, after every browser closed.
void CefShutdown();
// One slice of the library's work, for a program that runs no library loop of its own.
void CefDoMessageLoopWork();
void CefEnableHighDPISupport();

// The same operations under the library's exported names.
void cef_shutdown();
void cef_do_message_loop_work();
