// Downloads a page starts.
#pragma once

#include "include/cef_browser.h"
#include "include/cef_download_item.h"

class CefDownloadHandler : public virtual CefBase {
 public:
  // Before a download starts: it starts only when the callback is continued.
  virtual void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                const CefString& suggestedName,
                                CefRefPtr<CefBeforeDownloadCallback> callback) = 0;
  virtual void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                 CefRefPtr<CefDownloadItemCallback> callback) {
    (void)browser, (void)item, (void)callback;
  }
};
