// The client object a browser control hands to the browser library for its browsers. One
// object answers every handler question of the library: it tracks the browsers created
// through it (a list and a main browser) and counts them in the browser manager, answers the
// library's questions itself or through its delegate, forwards what changes the control's
// picture to the UI thread, supplies the view's geometry and cursor for windowless rendering,
// runs the tasks queued before a browser existed and receives the render side's messages.
//
// Threads: the library calls the handler on its own threads, never on kMainThreadId. Reports
// that change the picture are posted to kMainThreadId bound to the delegate's weak flag (taken
// on the UI thread when the delegate is set, so the flag is checked on its owner's thread);
// questions are asked directly on the library's thread. The control's operations run on
// kMainThreadId (UpdateViewRect moves itself to the library's UI thread). `browsers` and the
// pending tasks are used on kMainThreadId only; `viewRect` on the library's UI thread only.
// The delegate, the owner window and the main browser are read under a lock, and a delegate
// is only replaced once the questions it is answering have returned, so a control that
// detaches itself is never called afterwards. Callbacks that answer questions run on the
// library's thread and must not wait for the UI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "base/weak_callback.h"
#include "browser/unregisted_callback_list.h"
#include "include/cef_client.h"

namespace zav_comp {

class BrowserHandler : public zbase::SupportWeakCallback,
                       public CefClient,
                       public CefLifeSpanHandler,
                       public CefRenderHandler,
                       public CefContextMenuHandler,
                       public CefDisplayHandler,
                       public CefDragHandler,
                       public CefGeolocationHandler,
                       public CefJSDialogHandler,
                       public CefKeyboardHandler,
                       public CefLoadHandler,
                       public CefRequestHandler,
                       public CefDownloadHandler,
                       public CefDialogHandler {
 public:
  // What the handler tells the control that hosts its browsers, and asks it. Reports marked
  // "UI" arrive on kMainThreadId; the others are questions asked on the library's thread.
  class HandlerDelegate : public virtual zbase::SupportWeakCallback {
   public:
    // UI: a new frame; `buffer` holds width x height x 4 bytes of pixels (and may be longer)
    // and stays valid during the call only.
    virtual void HandlePaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type,
                             const CefRenderHandler::RectList& dirtyRects, const std::string* buffer, int width,
                             int height) = 0;
    virtual void HandlePopupShow(CefRefPtr<CefBrowser> browser, bool show) = 0;                     // UI
    virtual void HandlePopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) = 0;           // UI
    virtual void RefreshViewPosition() = 0;                                                         // UI
    // Never called: the handler empties every context menu itself.
    virtual void HandleBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                         CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) = 0;
    virtual bool HandleContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefContextMenuParams> params, int commandId, int eventFlags) = 0;
    virtual void HandleAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     const CefString& url) = 0;                                     // UI
    virtual void HandleTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) = 0;      // UI
    virtual void HandleLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                                          bool canGoForward) = 0;                                   // UI
    virtual void HandleLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) = 0;     // UI
    virtual void HandleLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) = 0;  // UI
    virtual void HandleLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                                 const CefString& errorText, const CefString& failedUrl) = 0;       // UI
    // True: the target loads into the handler's main browser; false: the pop-up is dropped.
    virtual bool HandleBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& targetUrl,
                                   const CefString& targetFrameName, cef_window_open_disposition_t targetDisposition,
                                   bool userGesture, const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                                   CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                                   bool* noJavascriptAccess) = 0;
    virtual void HandleAfterCreated(CefRefPtr<CefBrowser> browser) = 0;                             // UI
    virtual void HandleBeforeClose(CefRefPtr<CefBrowser> browser) = 0;                              // UI
    // True cancels the navigation.
    virtual bool HandleBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefRequest> request, bool isRedirect) = 0;
    virtual void HandleProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url,
                                         bool& allowOsExecution) = 0;
    virtual cef_return_value_t HandleBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                        CefRefPtr<CefRequest> request,
                                                        CefRefPtr<CefRequestCallback> callback) = 0;
    virtual void HandleRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                               cef_termination_status_t status) = 0;                // UI
    virtual void HandleBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                      const CefString& suggestedName,
                                      CefRefPtr<CefBeforeDownloadCallback> callback) = 0;
    virtual void HandleDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                       CefRefPtr<CefDownloadItemCallback> callback) = 0;
    // True: the delegate shows the dialog.
    virtual bool HandleFileDialog(CefRefPtr<CefBrowser> browser, cef_file_dialog_mode_t mode, const CefString& title,
                                  const CefString& defaultFilePath, const std::vector<CefString>& acceptFilters,
                                  int selectedAcceptFilter, CefRefPtr<CefFileDialogCallback> callback) = 0;
    // The script bridge's requests and answers (process messages of the render side).
    virtual bool HandleCallCppFunction(const CefString& functionName, const CefString& parameters, int jsCallbackId,
                                       CefRefPtr<CefBrowser> browser) = 0;
    virtual bool HandleExecuteCppCallback(int cppCallbackId, const CefString& result) = 0;
  };

  // The biggest storage request a page is granted: 20 MiB.
  static constexpr int64_t kMaxQuotaBytes = 20 * 1024 * 1024;

  BrowserHandler() = default;

  // ---- For the control, on kMainThreadId.
  void SetOwnerWindow(HWND window);
  // Every report raised afterwards goes to the new delegate; waits for questions the old one
  // is answering.
  void SetDelegate(HandlerDelegate* delegate);
  CefRefPtr<CefBrowser> GetMainBrowser();
  // Windowless: the control's rectangle; the library is told the view's new size.
  void UpdateViewRect(RECT rect);
  // Runs the task once the next browser of this handler has been created; the answer takes
  // the task back out.
  std::function<void()> RunAfterCreated(const std::function<void()>& task);
  // Force-closes every browser of the handler on the library's UI thread.
  void CloseAllBrowser();

  // ---- CefClient.
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefDialogHandler> GetDialogHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
  CefRefPtr<CefGeolocationHandler> GetGeolocationHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId sourceProcess,
                                CefRefPtr<CefProcessMessage> message) override;

  // ---- CefLifeSpanHandler.
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& targetUrl,
                     const CefString& targetFrameName, cef_window_open_disposition_t targetDisposition,
                     bool userGesture, const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings, bool* noJavascriptAccess) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // ---- CefRenderHandler.
  bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int& screenX, int& screenY) override;
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const RectList& dirtyRects,
               const void* buffer, int width, int height) override;
  void OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor, cef_cursor_type_t type) override;

  // ---- CefContextMenuHandler.
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params, int commandId, int eventFlags) override;

  // ---- CefDisplayHandler.
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, const CefString& message, const CefString& source,
                        int line) override;

  // ---- CefJSDialogHandler.
  bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& originUrl, cef_jsdialog_type_t dialogType,
                  const CefString& messageText, const CefString& defaultPromptText,
                  CefRefPtr<CefJSDialogCallback> callback, bool& suppressMessage) override;

  // ---- CefLoadHandler.
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack, bool canGoForward) override;
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                   const CefString& errorText, const CefString& failedUrl) override;

  // ---- CefRequestHandler.
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                      bool isRedirect) override;
  cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefRequest> request, CefRefPtr<CefRequestCallback> callback) override;
  bool OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& originUrl, int64_t newSize,
                      CefRefPtr<CefRequestCallback> callback) override;
  void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url, bool& allowOsExecution) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) override;

  // ---- CefDownloadHandler.
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item, const CefString& suggestedName,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback> callback) override;

  // ---- CefDialogHandler.
  bool OnFileDialog(CefRefPtr<CefBrowser> browser, cef_file_dialog_mode_t mode, const CefString& title,
                    const CefString& defaultFilePath, const std::vector<CefString>& acceptFilters,
                    int selectedAcceptFilter, CefRefPtr<CefFileDialogCallback> callback) override;

  // Whether the page's focused element is editable, as the render side last reported it.
  bool IsFocusedNodeEditable() const { return focusedNodeEditable; }

 private:
  // Posts the delegate's operation with copies of the arguments to kMainThreadId, bound to the
  // delegate's weak flag; nothing without a delegate.
  template <class... Params, class... Args>
  void Report(void (HandlerDelegate::*operation)(Params...), Args&&... args);
  // Asks the delegate on the calling thread; `fallback` without one.
  template <class Result, class Ask>
  Result Ask(Result fallback, Ask ask);
  HWND OwnerWindow();
  // A frame buffer no pending report uses, at least `size` + 1 bytes long.
  std::shared_ptr<std::string> FreeFrameBuffer(size_t size);

  // Library's UI thread.
  void AfterCreated(CefRefPtr<CefBrowser> browser);
  void BeforeClose(CefRefPtr<CefBrowser> browser);

  std::mutex lock_;
  CefRefPtr<CefBrowser> mainBrowser;
  HWND ownerWindow = nullptr;
  HandlerDelegate* delegate = nullptr;
  std::weak_ptr<zbase::WeakFlag> delegateFlag_;
  std::shared_mutex questions_;  // held shared while a question is with the delegate

  std::vector<CefRefPtr<CefBrowser>> browsers;  // kMainThreadId
  RECT viewRect = {};                           // library's UI thread
  // The last frames' pixels: a buffer is reused once no pending report points into it.
  std::vector<std::shared_ptr<std::string>> frameBuffers;  // library's UI thread
  std::atomic<bool> focusedNodeEditable{false};
  UnregistedCallbackList<std::function<void()>> pendingTasks;  // kMainThreadId
  IMPLEMENT_REFCOUNTING(BrowserHandler);
};

}  // namespace zav_comp
