// The control that hosts one browser of the browser library inside a window's control tree
// (the layout tag "CefControl"). It owns the browser's handler, answers the handler as its
// delegate and turns each report into a call of the callback the owning window attached, and
// owns the browser side of the script bridge through which page scripts call native functions.
// The off-screen control (CefControl) and the windowed control (CefNativeControl) derive from
// it and supply browser creation and the developer tools.
//
// Threads: created, used and destroyed on kMainThreadId. Reports that change the picture
// reach the delegate operations there; the questions and the bridge's requests are asked on
// the library's threads, so the callbacks that answer them run there and must not touch
// UI-thread objects without posting. A subclass detaches from the handler in its destructor
// (which waits for questions in progress) before the base goes.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/browser_handler.h"
#include "browser/cef_js_bridge.h"
#include "ui/core/control.h"

namespace zav_comp {

class CefControlBase : public ui::Control, public BrowserHandler::HandlerDelegate {
 public:
  using BeforeContextMenuCallback =
      std::function<void(CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model)>;
  using ContextMenuCommandCallback =
      std::function<bool(CefRefPtr<CefContextMenuParams> params, int commandId, int eventFlags)>;
  using TitleChangeCallback = std::function<void(const std::wstring& title)>;
  using BeforeResourceLoadCallback = std::function<cef_return_value_t(CefRefPtr<CefRequest> request, bool isRedirect)>;
  using UrlChangeCallback = std::function<void(const std::wstring& url)>;
  using MainUrlChangeCallback = std::function<void(const CefString& oldUrl, const CefString& newUrl)>;
  using LinkClickCallback = std::function<bool(const std::wstring& url)>;
  using LoadingStateChangeCallback = std::function<void(bool isLoading, bool canGoBack, bool canGoForward)>;
  using LoadStartCallback = std::function<void()>;
  using LoadEndCallback = std::function<void(int httpStatusCode)>;
  using LoadErrorCallback =
      std::function<void(cef_errorcode_t errorCode, const CefString& errorText, const CefString& failedUrl)>;
  using BrowserCallback = std::function<void(CefRefPtr<CefBrowser> browser)>;
  using BeforeBrowseCallback = std::function<bool(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                  CefRefPtr<CefRequest> request, bool isRedirect)>;
  using ProtocolExecutionCallback =
      std::function<void(CefRefPtr<CefBrowser> browser, const CefString& url, bool& allowOsExecution)>;
  using BeforeDownloadCallback =
      std::function<void(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                         const CefString& suggestedName, CefRefPtr<CefBeforeDownloadCallback> callback)>;
  using DownloadUpdatedCallback = std::function<void(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                                     CefRefPtr<CefDownloadItemCallback> callback)>;
  using FileDialogCallback =
      std::function<bool(cef_file_dialog_mode_t mode, const CefString& title, const CefString& defaultFilePath,
                         const std::vector<CefString>& acceptFilters, int selectedAcceptFilter,
                         CefRefPtr<CefFileDialogCallback> callback)>;
  using DevToolsVisibleChangeCallback = std::function<void(bool visible)>;

  CefControlBase();
  ~CefControlBase() override;

  // Loads the URL in the main frame; before the library reported the browser the URL waits on
  // the handler and loads once it does (unless the control is gone by then; of several
  // addresses asked meanwhile, the last). Before the control is initialised nothing happens.
  void Navigate(const CefString& url);
  virtual void CreateBrowser();
  // Opens the library's developer tools; `view` is where the off-screen control shows them.
  virtual bool OpenDevTools(ui::Control* view) = 0;
  virtual void CloseDevTools();
  virtual bool IsDevToolsOpen() const;
  // Asks the library for a browser, asynchronously; nothing when one exists.
  virtual void DoCreateBrowser() = 0;

  // The handler's browser, null before the library reported it.
  CefRefPtr<CefBrowser> Browser() const;
  // The browser side of the script bridge: native functions offered to this control's pages.
  std::shared_ptr<CefJSBridge> Bridge() const { return jsBridge; }
  // The main frame's URL as the library last reported it.
  const CefString& Url() const { return url; }

  void AttachBeforeContextMenu(BeforeContextMenuCallback callback) { beforeContextMenu_ = std::move(callback); }
  void AttachContextMenuCommand(ContextMenuCommandCallback callback) { contextMenuCommand_ = std::move(callback); }
  void AttachTitleChange(TitleChangeCallback callback) { titleChange_ = std::move(callback); }
  void AttachBeforeResourceLoad(BeforeResourceLoadCallback callback) { beforeResourceLoad_ = std::move(callback); }
  void AttachUrlChange(UrlChangeCallback callback) { urlChange_ = std::move(callback); }
  void AttachMainUrlChange(MainUrlChangeCallback callback) { mainUrlChange_ = std::move(callback); }
  void AttachLinkClick(LinkClickCallback callback) { linkClick_ = std::move(callback); }
  void AttachLoadingStateChange(LoadingStateChangeCallback callback) { loadingStateChange_ = std::move(callback); }
  void AttachLoadStart(LoadStartCallback callback) { loadStart_ = std::move(callback); }
  void AttachLoadEnd(LoadEndCallback callback) { loadEnd_ = std::move(callback); }
  void AttachLoadError(LoadErrorCallback callback) { loadError_ = std::move(callback); }
  void AttachAfterCreated(BrowserCallback callback) { afterCreated_ = std::move(callback); }
  void AttachBeforeClose(BrowserCallback callback) { beforeClose_ = std::move(callback); }
  void AttachBeforeBrowse(BeforeBrowseCallback callback) { beforeBrowse_ = std::move(callback); }
  void AttachProtocolExecution(ProtocolExecutionCallback callback) { protocolExecution_ = std::move(callback); }
  void AttachBeforeDownload(BeforeDownloadCallback callback) { beforeDownload_ = std::move(callback); }
  void AttachDownloadUpdated(DownloadUpdatedCallback callback) { downloadUpdated_ = std::move(callback); }
  void AttachFileDialog(FileDialogCallback callback) { fileDialog_ = std::move(callback); }
  void AttachDevToolsVisibleChange(DevToolsVisibleChangeCallback callback) {
    devToolsVisibleChange_ = std::move(callback);
  }

  // ---- BrowserHandler::HandlerDelegate.
  void HandlePaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type,
                   const CefRenderHandler::RectList& dirtyRects, const std::string* buffer, int width,
                   int height) override;
  void HandlePopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void HandlePopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void RefreshViewPosition() override;
  void HandleBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                               CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;
  bool HandleContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefContextMenuParams> params, int commandId, int eventFlags) override;
  void HandleAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) override;
  void HandleTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  void HandleLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                                bool canGoForward) override;
  void HandleLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override;
  void HandleLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
  void HandleLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                       const CefString& errorText, const CefString& failedUrl) override;
  bool HandleBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& targetUrl,
                         const CefString& targetFrameName, cef_window_open_disposition_t targetDisposition,
                         bool userGesture, const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                         CefRefPtr<CefClient>& client, CefBrowserSettings& settings, bool* noJavascriptAccess) override;
  void HandleAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void HandleBeforeClose(CefRefPtr<CefBrowser> browser) override;
  bool HandleBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                          bool isRedirect) override;
  void HandleProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url, bool& allowOsExecution) override;
  cef_return_value_t HandleBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                              CefRefPtr<CefRequest> request,
                                              CefRefPtr<CefRequestCallback> callback) override;
  void HandleRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) override;
  void HandleBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                            const CefString& suggestedName, CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void HandleDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                             CefRefPtr<CefDownloadItemCallback> callback) override;
  bool HandleFileDialog(CefRefPtr<CefBrowser> browser, cef_file_dialog_mode_t mode, const CefString& title,
                        const CefString& defaultFilePath, const std::vector<CefString>& acceptFilters,
                        int selectedAcceptFilter, CefRefPtr<CefFileDialogCallback> callback) override;
  bool HandleCallCppFunction(const CefString& functionName, const CefString& parameters, int jsCallbackId,
                             CefRefPtr<CefBrowser> browser) override;
  bool HandleExecuteCppCallback(int cppCallbackId, const CefString& result) override;

 protected:
  // A subclass's initialisation: the handler, pointed at the window and answered by this
  // control, and the browser asked for; then the bridge and the framework's own step.
  void StartBrowser();
  void FinishInitialize();
  // The subclass's destructor: the handler forgets this control (waiting for the questions it
  // is answering) and the bridge runs nothing more.
  void Detach();
  void SetDevToolsOpen(bool open);

  CefRefPtr<BrowserHandler> browserHandler;
  std::shared_ptr<CefJSBridge> jsBridge;
  CefString url;
  bool devToolsOpen = false;
  std::atomic<int32_t> callerThreadId{-1};

 private:
  BeforeContextMenuCallback beforeContextMenu_;
  ContextMenuCommandCallback contextMenuCommand_;
  TitleChangeCallback titleChange_;
  BeforeResourceLoadCallback beforeResourceLoad_;
  UrlChangeCallback urlChange_;
  MainUrlChangeCallback mainUrlChange_;
  LinkClickCallback linkClick_;
  LoadingStateChangeCallback loadingStateChange_;
  LoadStartCallback loadStart_;
  LoadEndCallback loadEnd_;
  LoadErrorCallback loadError_;
  BrowserCallback afterCreated_;
  BrowserCallback beforeClose_;
  BeforeBrowseCallback beforeBrowse_;
  ProtocolExecutionCallback protocolExecution_;
  BeforeDownloadCallback beforeDownload_;
  DownloadUpdatedCallback downloadUpdated_;
  FileDialogCallback fileDialog_;
  DevToolsVisibleChangeCallback devToolsVisibleChange_;
  // The address to load once the browser exists; empty when none waits.
  CefString pendingUrl_;
};

// The URL up to its first "#"; the whole URL when it has none.
CefString UrlWithoutFragment(const CefString& url);
std::string CefStringToUtf8(const CefString& text);

}  // namespace zav_comp
