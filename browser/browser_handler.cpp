/*
 * Carries the browser library's callbacks to the control that hosts the browsers. Notifications go
 * through Report, which copies the arguments and posts the call to kMainThreadId; callbacks whose
 * answer the library needs at once go through Ask, which calls the delegate on the library's
 * thread while holding questions_ shared. Creation and closing are posted to kMainThreadId as
 * well, where the browser list lives, and decide which browser is the main one. Painting copies a
 * frame into a reusable buffer before posting it. Where both locks are needed, questions_ is taken
 * before lock_, and lock_ is released before the delegate or a browser is called.
 */
#include "browser/browser_handler.h"

#include <cstring>
#include <utility>

#include "base/thread_registry.h"
#include "browser/bridge_names.h"
#include "browser/cef_manager.h"
#include "include/cef_task.h"

namespace zav_comp {
namespace {

// How many frame buffers a handler keeps for reuse.
constexpr size_t kKeptFrameBuffers = 3;

// Lets a std::function be posted to one of the library's threads; whatever the function captures,
// such as a reference to the handler, stays alive as long as the task does.
class FunctionTask : public CefTask {
 public:
  explicit FunctionTask(std::function<void()> work) : work_(std::move(work)) {}
  void Execute() override { work_(); }

 private:
  std::function<void()> work_;
  IMPLEMENT_REFCOUNTING(FunctionTask);
};

// Force-closes the browsers of a handler, as they were when the task was made.
class CloseAllBrowserTask : public CefTask {
 public:
  explicit CloseAllBrowserTask(std::vector<CefRefPtr<CefBrowser>> browsers) : browsers_(std::move(browsers)) {}
  void Execute() override {
    // The argument true forces the close, so a page's unload handler cannot hold it up.
    for (const auto& browser : browsers_) browser->GetHost()->CloseBrowser(true);
  }

 private:
  const std::vector<CefRefPtr<CefBrowser>> browsers_;
  IMPLEMENT_REFCOUNTING(CloseAllBrowserTask);
};

}  // namespace

// ---- Delivery to the delegate

template <class... Params, class... Args>
void BrowserHandler::Report(void (HandlerDelegate::*operation)(Params...), Args&&... args) {
  HandlerDelegate* target = nullptr;
  std::weak_ptr<zbase::WeakFlag> flag;
  {
    // The pointer and its flag are read under one lock, so a concurrent SetDelegate cannot pair
    // the new delegate with the old one's flag.
    std::lock_guard<std::mutex> hold(lock_);
    target = delegate;
    flag = delegateFlag_;
  }
  if (!target) return;
  // The flag is the control's own: the task runs on the UI thread, where the control dies,
  // and does nothing once it is gone.
  ThreadRegistry::PostTask(kMainThreadId,
                           zbase::WeakCallback(flag, [target, operation, ... copies = std::decay_t<Args>(args)] {
                             (target->*operation)(copies...);
                           }));
}

template <class Result, class AskFunction>
Result BrowserHandler::Ask(Result fallback, AskFunction ask) {
  // Held until the answer is back: SetDelegate needs this lock exclusively and so cannot return
  // while the old delegate is still answering. For the same reason a delegate must not call
  // SetDelegate from inside a question.
  std::shared_lock<std::shared_mutex> answering(questions_);
  HandlerDelegate* target = nullptr;
  {
    // Held just for the read, so that the delegate can call GetMainBrowser and the like while it
    // answers without blocking on itself.
    std::lock_guard<std::mutex> hold(lock_);
    target = delegate;
  }
  return target ? ask(target) : fallback;
}

HWND BrowserHandler::OwnerWindow() {
  std::lock_guard<std::mutex> hold(lock_);
  return ownerWindow;
}

// ---- For the control

void BrowserHandler::SetOwnerWindow(HWND window) {
  std::lock_guard<std::mutex> hold(lock_);
  ownerWindow = window;
}

void BrowserHandler::SetDelegate(HandlerDelegate* newDelegate) {
  // Fetched before either lock is taken, so no delegate code runs under them. A null delegate
  // leaves an empty flag, and Report then posts nothing.
  std::weak_ptr<zbase::WeakFlag> flag = newDelegate ? newDelegate->ShareWeakFlag() : std::weak_ptr<zbase::WeakFlag>();
  // Waits for running questions to finish and holds off new ones until the swap is done. Reports
  // already posted keep the delegate and flag they were posted with.
  std::unique_lock<std::shared_mutex> noQuestions(questions_);
  std::lock_guard<std::mutex> hold(lock_);
  delegate = newDelegate;
  delegateFlag_ = std::move(flag);
}

// The returned reference is a copy, so the browser object outlives the lock even if BeforeClose
// replaces the main browser meanwhile.
CefRefPtr<CefBrowser> BrowserHandler::GetMainBrowser() {
  std::lock_guard<std::mutex> hold(lock_);
  return mainBrowser;
}

void BrowserHandler::UpdateViewRect(RECT rect) {
  if (!CefCurrentlyOn(TID_UI)) {
    // The reference keeps the handler alive until the posted task has run; the task then enters
    // this method again on the right thread and passes the check.
    CefRefPtr<BrowserHandler> self(this);
    CefPostTask(TID_UI, new FunctionTask([self, rect] { self->UpdateViewRect(rect); }));
    return;
  }
  // Stored before WasResized, because the library reacts to that call by asking GetViewRect for
  // the size. With no main browser yet, the rectangle simply waits here for the first such
  // question.
  viewRect = rect;
  CefRefPtr<CefBrowser> main = GetMainBrowser();
  if (main && main->GetHost()) main->GetHost()->WasResized();
}

std::function<void()> BrowserHandler::RunAfterCreated(const std::function<void()>& task) {
  // The task waits for the next AfterCreated even if a browser already exists; it is not run at
  // once.
  return pendingTasks.Add(task);
}

// The task gets its own copy of the list, because the closes it causes make BeforeClose erase
// entries on kMainThreadId while the task may still be looping on the library's thread.
void BrowserHandler::CloseAllBrowser() { CefPostTask(TID_UI, new CloseAllBrowserTask(browsers)); }

// ---- Life span

bool BrowserHandler::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& targetUrl,
                                   const CefString& targetFrameName, cef_window_open_disposition_t targetDisposition,
                                   bool userGesture, const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                                   CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                                   bool* noJavascriptAccess) {
  CefRefPtr<CefBrowser> main = GetMainBrowser();
  // A pop-up without a target address, or one that arrives before there is a main browser, is
  // dropped without asking the delegate.
  if (main && !targetUrl.empty()) {
    // The fallback is true, so without a delegate the target still loads into the main browser.
    const bool load = Ask(true, [&](HandlerDelegate* target) {
      return target->HandleBeforePopup(browser, frame, targetUrl, targetFrameName, targetDisposition, userGesture,
                                       popupFeatures, windowInfo, client, settings, noJavascriptAccess);
    });
    if (load) main->GetMainFrame()->LoadURL(targetUrl);
  }
  return true;  // the library never opens a pop-up browser of its own
}

void BrowserHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  // The library calls this on its own thread, while the browser list and pending tasks belong to
  // kMainThreadId. The captured reference keeps the handler alive until the work has run there.
  CefRefPtr<BrowserHandler> self(this);
  ThreadRegistry::PostTask(kMainThreadId, BindWeak([self, browser] { self->AfterCreated(browser); }));
}

void BrowserHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<BrowserHandler> self(this);
  ThreadRegistry::PostTask(kMainThreadId, BindWeak([self, browser] { self->BeforeClose(browser); }));
}

// Runs on kMainThreadId. The newest browser becomes the main one, and the one it replaces is
// hidden but stays in the list, ready for BeforeClose to bring back.
void BrowserHandler::AfterCreated(CefRefPtr<CefBrowser> browser) {
  browsers.push_back(browser);
  CefRefPtr<CefBrowser> previous = GetMainBrowser();
  if (previous) previous->GetHost()->WasHidden(true);
  {
    std::lock_guard<std::mutex> hold(lock_);
    mainBrowser = browser;
  }
  CefManager& manager = CefManager::Instance();
  ++manager.liveBrowserCount;
  HandlerDelegate* target = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    target = delegate;
  }
  if (target) target->HandleAfterCreated(browser);
  // Only browsers with a window of their own need placing by the delegate; windowless ones get
  // their size through GetViewRect.
  if (!manager.windowless && target) target->RefreshViewPosition();
  // Last, so the queued tasks find the main browser set and the delegate already told about it.
  pendingTasks.RunAll();
}

// Runs on kMainThreadId. With browsers A, B and C, where C is the main one, closing C makes B the
// main browser, shows it and reloads it; closing A only takes it off the list.
void BrowserHandler::BeforeClose(CefRefPtr<CefBrowser> browser) {
  // Pairs with the increment in AfterCreated and does not depend on the browser being found in the
  // list.
  --CefManager::Instance().liveBrowserCount;
  for (auto entry = browsers.begin(); entry != browsers.end(); ++entry) {
    if (!(*entry)->IsSame(browser)) continue;
    browsers.erase(entry);
    CefRefPtr<CefBrowser> next;
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Closing a browser in the background leaves the main one alone. This break leaves the whole
      // loop, as it must: the erase has made the iterator invalid.
      if (!mainBrowser || !mainBrowser->IsSame(browser)) break;
      mainBrowser = browsers.empty() ? nullptr : browsers.back();
      next = mainBrowser;
    }
    // Done outside the lock. It is null when the last browser has closed, and the main browser is
    // then null too.
    if (next) {
      next->GetHost()->WasHidden(false);
      next->Reload();
    }
    break;
  }
  HandlerDelegate* target = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    target = delegate;
  }
  if (target) target->HandleBeforeClose(browser);
}

// ---- Rendering

bool BrowserHandler::GetRootScreenRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  RECT window;
  // The owner may be a child window, so its top-level ancestor is measured. A missing or destroyed
  // owner makes the call fail, and the answer is false.
  if (!GetWindowRect(GetAncestor(OwnerWindow(), GA_ROOT), &window)) return false;
  rect = CefRect(window.left, window.top, window.right - window.left, window.bottom - window.top);
  return true;
}

bool BrowserHandler::GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  bool hasDelegate = false;
  HWND owner = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    hasDelegate = delegate != nullptr;
    owner = ownerWindow;
  }
  // With a delegate the view is the control's rectangle moved to the origin: (100, 50)-(900, 650)
  // gives 0, 0, 800, 600. It is empty until UpdateViewRect has run for the first time.
  if (hasDelegate) {
    rect = CefRect(0, 0, viewRect.right - viewRect.left, viewRect.bottom - viewRect.top);
    return true;
  }
  RECT client;
  if (!GetClientRect(owner, &client)) return false;
  // A client rectangle starts at 0, 0, so its right and bottom are already the width and height.
  rect = CefRect(0, 0, client.right, client.bottom);
  return true;
}

bool BrowserHandler::GetScreenPoint(CefRefPtr<CefBrowser>, int viewX, int viewY, int& screenX, int& screenY) {
  HWND owner = OwnerWindow();
  if (!IsWindow(owner)) return false;
  POINT point = {viewX, viewY};
  ClientToScreen(owner, &point);
  screenX = point.x;
  screenY = point.y;
  return true;
}

void BrowserHandler::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  Report(&HandlerDelegate::HandlePopupShow, browser, show);
}

void BrowserHandler::OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) {
  Report(&HandlerDelegate::HandlePopupSize, browser, rect);
}

std::shared_ptr<std::string> BrowserHandler::FreeFrameBuffer(size_t size) {
  std::shared_ptr<std::string> buffer;
  for (const auto& kept : frameBuffers) {
    // A count of one means that only the list holds the buffer. New references are made on this
    // thread alone, while finished reports merely drop theirs, so a buffer seen as free stays
    // free.
    if (kept.use_count() == 1) {
      buffer = kept;
      break;
    }
  }
  if (!buffer) {
    buffer = std::make_shared<std::string>();
    // Once three buffers are kept and all are in use, a further frame gets one that is not listed
    // and is freed with its report.
    if (frameBuffers.size() < kKeptFrameBuffers) frameBuffers.push_back(buffer);
  }
  // Grows, never shrinks: a smaller frame leaves the rest of the buffer as it was.
  if (size > buffer->size()) buffer->resize(size + 1, '\0');
  return buffer;
}

// Does not use Report, which would copy only the pixel pointer; the library's pixels are valid
// just during this call, so the frame itself must be copied.
void BrowserHandler::OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const RectList& dirtyRects,
                             const void* pixels, int width, int height) {
  HandlerDelegate* target = nullptr;
  std::weak_ptr<zbase::WeakFlag> flag;
  {
    std::lock_guard<std::mutex> hold(lock_);
    target = delegate;
    flag = delegateFlag_;
  }
  if (!target || width <= 0 || height <= 0) return;
  // Four bytes a pixel: 800 x 600 needs 1,920,000 bytes. The casts come first so that the product
  // is not computed in int.
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  std::shared_ptr<std::string> buffer = FreeFrameBuffer(size);
  std::memcpy(buffer->data(), pixels, size);
  // The report holds the buffer, so a newer frame never overwrites pixels a report is about
  // to show.
  ThreadRegistry::PostTask(kMainThreadId, zbase::WeakCallback(flag, [target, browser, type, dirtyRects, buffer, width, height] {
                             target->HandlePaint(browser, type, dirtyRects, buffer.get(), width, height);
                           }));
}

void BrowserHandler::OnCursorChange(CefRefPtr<CefBrowser>, CefCursorHandle cursor, cef_cursor_type_t) {
  // The class cursor is changed too, because default handling of WM_SETCURSOR would put the old
  // one back at the next mouse move. This affects every window of that class.
  SetClassLongPtrW(OwnerWindow(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  SetCursor(cursor);
}

// ---- Context menu

void BrowserHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>,
                                         CefRefPtr<CefMenuModel> model) {
  // The library shows no menu for an empty model.
  if (model->GetCount() > 0) model->Clear();
}

bool BrowserHandler::OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefContextMenuParams> params, int commandId, int eventFlags) {
  return Ask(false, [&](HandlerDelegate* target) {
    return target->HandleContextMenuCommand(browser, frame, params, commandId, eventFlags);
  });
}

// ---- Display

void BrowserHandler::OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) {
  Report(&HandlerDelegate::HandleAddressChange, browser, frame, url);
}

void BrowserHandler::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
  Report(&HandlerDelegate::HandleTitleChange, browser, title);
}

// True tells the library that the message is dealt with, which keeps it out of the library's own
// console output.
bool BrowserHandler::OnConsoleMessage(CefRefPtr<CefBrowser>, const CefString&, const CefString&, int) { return true; }

bool BrowserHandler::OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, cef_jsdialog_type_t, const CefString&,
                                const CefString&, CefRefPtr<CefJSDialogCallback>, bool& suppressMessage) {
  // Together with the false answer this drops the dialog silently: nothing is shown, and the
  // callback is not used.
  suppressMessage = true;
  return false;
}

// ---- Loading

void BrowserHandler::OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                                          bool canGoForward) {
  Report(&HandlerDelegate::HandleLoadingStateChange, browser, isLoading, canGoBack, canGoForward);
}

void BrowserHandler::OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
  Report(&HandlerDelegate::HandleLoadStart, browser, frame);
}

void BrowserHandler::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) {
  Report(&HandlerDelegate::HandleLoadEnd, browser, frame, httpStatusCode);
}

void BrowserHandler::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                                 const CefString& errorText, const CefString& failedUrl) {
  Report(&HandlerDelegate::HandleLoadError, browser, frame, errorCode, errorText, failedUrl);
}

// ---- Requests

bool BrowserHandler::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefRequest> request, bool isRedirect) {
  // Without a delegate the navigation goes ahead.
  return Ask(false, [&](HandlerDelegate* target) { return target->HandleBeforeBrowse(browser, frame, request, isRedirect); });
}

cef_return_value_t BrowserHandler::OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                        CefRefPtr<CefRequest> request,
                                                        CefRefPtr<CefRequestCallback> callback) {
  return Ask(RV_CONTINUE, [&](HandlerDelegate* target) {
    return target->HandleBeforeResourceLoad(browser, frame, request, callback);
  });
}

bool BrowserHandler::OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString&, int64_t newSize,
                                    CefRefPtr<CefRequestCallback> callback) {
  // Answered on the spot: exactly 20,971,520 bytes is still granted, one byte more is refused. The
  // true below says that the callback has been used.
  callback->Continue(newSize <= kMaxQuotaBytes);
  return true;
}

void BrowserHandler::OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url, bool& allowOsExecution) {
  // The delegate must write allowOsExecution before this returns, so a posted report would come
  // too late. The zeros only give Ask a result to return; without a delegate the flag stays as the
  // library set it.
  Ask(0, [&](HandlerDelegate* target) {
    target->HandleProtocolExecution(browser, url, allowOsExecution);
    return 0;
  });
}

void BrowserHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) {
  Report(&HandlerDelegate::HandleRenderProcessTerminated, browser, status);
}

// ---- Downloads and file dialogs

void BrowserHandler::OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                      const CefString& suggestedName, CefRefPtr<CefBeforeDownloadCallback> callback) {
  // Asked rather than reported, so the delegate receives the callback on the library's thread,
  // under the protection of questions_. Without a delegate the callback is never run from here.
  Ask(0, [&](HandlerDelegate* target) {
    target->HandleBeforeDownload(browser, item, suggestedName, callback);
    return 0;
  });
}

void BrowserHandler::OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                                       CefRefPtr<CefDownloadItemCallback> callback) {
  Ask(0, [&](HandlerDelegate* target) {
    target->HandleDownloadUpdated(browser, item, callback);
    return 0;
  });
}

bool BrowserHandler::OnFileDialog(CefRefPtr<CefBrowser> browser, cef_file_dialog_mode_t mode, const CefString& title,
                                  const CefString& defaultFilePath, const std::vector<CefString>& acceptFilters,
                                  int selectedAcceptFilter, CefRefPtr<CefFileDialogCallback> callback) {
  // False, also the answer without a delegate, leaves the dialog to the library.
  return Ask(false, [&](HandlerDelegate* target) {
    return target->HandleFileDialog(browser, mode, title, defaultFilePath, acceptFilters, selectedAcceptFilter, callback);
  });
}

// ---- The render side's messages

bool BrowserHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId,
                                              CefRefPtr<CefProcessMessage> message) {
  const std::string name = message->GetName().ToString();
  CefRefPtr<CefListValue> arguments = message->GetArgumentList();
  if (name == kFocusedNodeChangedMessage) {
    // Atomic, because it is written on the library's thread and can be read from another through
    // IsFocusedNodeEditable.
    focusedNodeEditable = arguments->GetBool(0);
    return true;
  }
  if (name == kCallCppFunctionMessage) {
    Ask(false, [&](HandlerDelegate* target) {
      // The message carries the function name, its parameters and the page's callback id, in that
      // order. The delegate's answer is not passed on; the message counts as handled either way.
      return target->HandleCallCppFunction(arguments->GetString(0), arguments->GetString(1), arguments->GetInt(2), browser);
    });
    return true;
  }
  if (name == kExecuteCppCallbackMessage) {
    Ask(false, [&](HandlerDelegate* target) {
      // The message holds the result first and the callback id second, the reverse of the order
      // the delegate takes them in.
      return target->HandleExecuteCppCallback(arguments->GetInt(1), arguments->GetString(0));
    });
  }
  return false;
}

}  // namespace zav_comp
