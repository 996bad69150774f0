// Questions about navigation and network requests, and the render process's end.
#pragma once

#include <cstdint>

#include "include/cef_browser.h"
#include "include/cef_request.h"

class CefRequestHandler : public virtual CefBase {
 public:
  // On the UI thread before a frame navigates; true cancels the navigation.
  virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefRequest> request, bool isRedirect) {
    (void)browser, (void)frame, (void)request, (void)isRedirect;
    return false;
  }
  // On the IO thread before any request is sent; RV_CONTINUE_ASYNC answers later through
  // the callback.
  virtual cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser,
                                                  CefRefPtr<CefFrame> frame,
                                                  CefRefPtr<CefRequest> request,
                                                  CefRefPtr<CefRequestCallback> callback) {
    (void)browser, (void)frame, (void)request, (void)callback;
    return RV_CONTINUE;
  }
  // On the IO thread: a page asks for persistent storage of `newSize` bytes. True when the
  // callback will be (or was) answered.
  virtual bool OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& originUrl,
                              int64_t newSize, CefRefPtr<CefRequestCallback> callback) {
    (void)browser, (void)originUrl, (void)newSize, (void)callback;
    return false;
  }
  // A navigation to a scheme the library does not handle (mailto:, a program's protocol):
  // set `allowOsExecution` to hand it to the system.
  virtual void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url,
                                   bool& allowOsExecution) {
    (void)browser, (void)url, (void)allowOsExecution;
  }
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) {
    (void)browser, (void)status;
  }
};
