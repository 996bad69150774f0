// Browser creation, pop-ups and closing.
#pragma once

#include "include/cef_browser.h"

class CefClient;

class CefLifeSpanHandler : public virtual CefBase {
 public:
  // On the UI thread, before a page opens a new window (window.open, a link with a target):
  // true cancels the pop-up; false lets the library create it with the (changeable) window
  // information, client and settings.
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             const CefString& targetUrl, const CefString& targetFrameName,
                             cef_window_open_disposition_t targetDisposition, bool userGesture,
                             const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                             CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                             bool* noJavascriptAccess) {
    (void)browser, (void)frame, (void)targetUrl, (void)targetFrameName, (void)targetDisposition;
    (void)userGesture, (void)popupFeatures, (void)windowInfo, (void)client, (void)settings;
    (void)noJavascriptAccess;
    return false;
  }
  virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) { (void)browser; }
  // False lets the close go on.
  virtual bool DoClose(CefRefPtr<CefBrowser> browser) {
    (void)browser;
    return false;
  }
  // The last call for the browser; it is gone afterwards.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) { (void)browser; }
};
