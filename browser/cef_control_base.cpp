/*
 * Stands between the browser's handler and the window that owns the control: reports arrive as
 * delegate calls and are passed to whichever callbacks were attached, with a neutral answer where
 * none is. A subclass calls StartBrowser and then FinishInitialize to set up, and Detach before it
 * is destroyed. Navigation asked for too early is parked in pendingUrl_ and replayed once the
 * browser exists. Script calls go to the bridge, and the thread that made the latest one is
 * remembered so that callback results can be run there.
 */
#include "browser/cef_control_base.h"

#include "base/thread_registry.h"
#include "ui/core/window.h"

namespace zav_comp {

std::string CefStringToUtf8(const CefString& text) { return text.empty() ? std::string() : text.ToString(); }

CefString UrlWithoutFragment(const CefString& url) {
  const std::string text = CefStringToUtf8(url);
  // Without a "#" find returns npos and substr keeps the whole text; "page.html#top" becomes
  // "page.html".
  return CefString(text.substr(0, text.find('#')));
}

CefControlBase::CefControlBase() = default;

CefControlBase::~CefControlBase() = default;

void CefControlBase::StartBrowser() {
  browserHandler = new BrowserHandler();
  // Owner window and delegate are set before the browser is requested, so that its first reports
  // already find this control.
  browserHandler->SetOwnerWindow(window ? window->GetHWND() : nullptr);
  browserHandler->SetDelegate(this);
  DoCreateBrowser();
}

void CefControlBase::FinishInitialize() {
  // An existing bridge is kept, so functions registered on it survive a repeated initialisation.
  // It is made before OnInitialize, which can therefore already use Bridge().
  if (!jsBridge) jsBridge = std::make_shared<CefJSBridge>();
  OnInitialize();
}

void CefControlBase::Detach() {
  // Each part is checked separately because a control may be destroyed before either was made. The
  // bridge is closed and not merely dropped, since callers of Bridge() may still share it.
  if (browserHandler) {
    browserHandler->SetOwnerWindow(nullptr);
    browserHandler->SetDelegate(nullptr);
  }
  if (jsBridge) jsBridge->Close();
}

CefRefPtr<CefBrowser> CefControlBase::Browser() const {
  // Null has two meanings here: the control was never initialised, or the library has not reported
  // a browser. Navigate has to tell them apart.
  return browserHandler ? browserHandler->GetMainBrowser() : nullptr;
}

void CefControlBase::Navigate(const CefString& address) {
  if (CefRefPtr<CefBrowser> browser = Browser()) {
    browser->GetMainFrame()->LoadURL(address);
    return;
  }
  if (!browserHandler) return;
  // One waiting navigation: the address asked last is the one loaded.
  const bool queued = !pendingUrl_.empty();
  // If A and then B are asked for before the browser exists, A registers the one waiting callback
  // and B only replaces the address, so B is loaded, once.
  pendingUrl_ = address;
  if (queued) return;
  browserHandler->RunAfterCreated(BindWeak([this] {
    // The address is copied and cleared before the call. If the browser were still absent,
    // Navigate would then find nothing queued and register a new wait instead of returning early.
    const CefString waiting = pendingUrl_;
    pendingUrl_ = CefString();
    Navigate(waiting);
  }));
}

void CefControlBase::CreateBrowser() { DoCreateBrowser(); }

void CefControlBase::CloseDevTools() {
  if (!devToolsOpen) return;
  // The state is cleared and reported below even when the browser is already gone, so the attached
  // callback still learns that the tools closed.
  if (CefRefPtr<CefBrowser> browser = Browser()) browser->GetHost()->CloseDevTools();
  SetDevToolsOpen(false);
}

bool CefControlBase::IsDevToolsOpen() const { return devToolsOpen; }

void CefControlBase::SetDevToolsOpen(bool open) {
  devToolsOpen = open;
  // The callback runs on every call, even if the value did not change, and sees the new state
  // through IsDevToolsOpen.
  if (devToolsVisibleChange_) devToolsVisibleChange_(open);
}

// ---- Reports and questions

void CefControlBase::HandlePaint(CefRefPtr<CefBrowser>, cef_paint_element_type_t, const CefRenderHandler::RectList&,
                                 const std::string*, int, int) {}

// The picture reports are ignored at this level; a subclass that draws the page itself, as
// CefControl does, overrides them.
void CefControlBase::HandlePopupShow(CefRefPtr<CefBrowser>, bool) {}

void CefControlBase::HandlePopupSize(CefRefPtr<CefBrowser>, const CefRect&) {}

// Reapplying the current rectangle runs the subclass's SetPosition again, which in CefControl
// sends the view size to the handler once more.
void CefControlBase::RefreshViewPosition() { SetPosition(GetPosition(true)); }

void CefControlBase::HandleBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                             CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
  // With no callback attached the menu model stays as the library filled it.
  if (beforeContextMenu_) beforeContextMenu_(params, model);
}

bool CefControlBase::HandleContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                              CefRefPtr<CefContextMenuParams> params, int commandId, int eventFlags) {
  // False means not handled, which leaves the command to the library's default.
  return contextMenuCommand_ ? contextMenuCommand_(params, commandId, eventFlags) : false;
}

void CefControlBase::HandleAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, const CefString& address) {
  // This callback hears of every frame, subframes included. The stored url and the main callback
  // below follow the main frame only.
  if (urlChange_) urlChange_(address.ToWString());
  if (!frame || !frame->IsMain()) return;
  // The old address must be copied before it is overwritten, as the callback receives both.
  const CefString old = url;
  // The address this report carries: the frame may have moved on since it was sent.
  url = address;
  if (mainUrlChange_ && UrlWithoutFragment(old).ToString() != UrlWithoutFragment(url).ToString()) {
    // A jump within a page, from "page.html#a" to "page.html#b", updates url but does not reach
    // this callback, since both are equal without their fragments.
    mainUrlChange_(old, url);
  }
}

void CefControlBase::HandleTitleChange(CefRefPtr<CefBrowser>, const CefString& title) {
  if (titleChange_) titleChange_(title.empty() ? std::wstring() : title.ToWString());
}

void CefControlBase::HandleLoadingStateChange(CefRefPtr<CefBrowser>, bool isLoading, bool canGoBack,
                                              bool canGoForward) {
  if (loadingStateChange_) loadingStateChange_(isLoading, canGoBack, canGoForward);
}

void CefControlBase::HandleLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>) {
  if (loadStart_) loadStart_();
}

void CefControlBase::HandleLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int httpStatusCode) {
  if (loadEnd_) loadEnd_(httpStatusCode);
}

void CefControlBase::HandleLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_errorcode_t errorCode,
                                     const CefString& errorText, const CefString& failedUrl) {
  if (loadError_) loadError_(errorCode, errorText, failedUrl);
}

bool CefControlBase::HandleBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& targetUrl,
                                       const CefString&, cef_window_open_disposition_t, bool, const CefPopupFeatures&,
                                       CefWindowInfo&, CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) {
  // By the library's convention true cancels the pop-up and false lets it go ahead. A target
  // without an address is never offered to the callback.
  if (!linkClick_ || targetUrl.empty()) return false;
  return linkClick_(targetUrl.ToWString());
}

void CefControlBase::HandleAfterCreated(CefRefPtr<CefBrowser> browser) {
  // An override has to call this, as CefControl's does, or the attached callback is not told of
  // the browser.
  if (afterCreated_) afterCreated_(browser);
}

void CefControlBase::HandleBeforeClose(CefRefPtr<CefBrowser> browser) {
  if (beforeClose_) beforeClose_(browser);
}

bool CefControlBase::HandleBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefRefPtr<CefRequest> request, bool isRedirect) {
  // True cancels the navigation by the library's convention, so without a callback every
  // navigation proceeds.
  return beforeBrowse_ ? beforeBrowse_(browser, frame, request, isRedirect) : false;
}

void CefControlBase::HandleProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& address,
                                             bool& allowOsExecution) {
  // Without a callback allowOsExecution keeps the value the caller put in.
  if (protocolExecution_) protocolExecution_(browser, address, allowOsExecution);
}

cef_return_value_t CefControlBase::HandleBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                            CefRefPtr<CefRequest> request,
                                                            CefRefPtr<CefRequestCallback>) {
  // The callback's isRedirect argument is false on every call from here. With nothing attached the
  // request simply continues.
  return beforeResourceLoad_ ? beforeResourceLoad_(request, false) : RV_CONTINUE;
}

void CefControlBase::HandleRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t) {}

void CefControlBase::HandleBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                          const CefString& suggestedName,
                                          CefRefPtr<CefBeforeDownloadCallback> callback) {
  // The decision travels through the callback object, not a return value: with nothing attached,
  // nothing here continues the download.
  if (beforeDownload_) beforeDownload_(browser, item, suggestedName, callback);
}

void CefControlBase::HandleDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                           CefRefPtr<CefDownloadItemCallback> callback) {
  if (downloadUpdated_) downloadUpdated_(browser, item, callback);
}

bool CefControlBase::HandleFileDialog(CefRefPtr<CefBrowser>, cef_file_dialog_mode_t mode, const CefString& title,
                                      const CefString& defaultFilePath, const std::vector<CefString>& acceptFilters,
                                      int selectedAcceptFilter, CefRefPtr<CefFileDialogCallback> callback) {
  // False asks the library to show its own dialog. A callback that returns true takes over the
  // duty to complete the dialog callback it was given.
  return fileDialog_ ? fileDialog_(mode, title, defaultFilePath, acceptFilters, selectedAcceptFilter, callback)
                     : false;
}

bool CefControlBase::HandleCallCppFunction(const CefString& functionName, const CefString& parameters,
                                           int jsCallbackId, CefRefPtr<CefBrowser> browser) {
  if (!jsBridge) return false;
  // The thread is noted before the function runs, so a result that arrives during the call already
  // finds it. Each request overwrites the last, and the field is atomic because requests and
  // results may come on different threads.
  callerThreadId = ThreadRegistry::CurrentThreadId();
  return jsBridge->ExecuteCppFunction(functionName, parameters, jsCallbackId, browser);
}

bool CefControlBase::HandleExecuteCppCallback(int cppCallbackId, const CefString& result) {
  if (!jsBridge) return false;
  // The initial -1 means no script has called a native function yet, so there is no thread to
  // follow and the callback runs right here.
  if (callerThreadId == -1) {
    jsBridge->ExecuteCppCallback(cppCallbackId, result);
    return true;
  }
  // The answer follows the requests' thread; a control gone by then takes no answer.
  return ThreadRegistry::PostTask(callerThreadId, BindWeak([this, cppCallbackId, result] {
                                    // The bridge is tested again because this runs later than the
                                    // check above. The value returned to the caller says only
                                    // whether the task was posted, not whether the callback ran.
                                    if (jsBridge) jsBridge->ExecuteCppCallback(cppCallbackId, result);
                                  }));
}

}  // namespace zav_comp
