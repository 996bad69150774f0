// Shared fixtures of the browser tests: the library's folder made present for one test, a
// UI thread registered as kMainThreadId, and a handler delegate that records every report
// and question with the thread it came on.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/thread_registry.h"
#include "browser/browser_handler.h"
#include "platform/cef/engine.h"
#include "tests/support/registered_thread.h"

namespace browsertest {

inline constexpr std::chrono::seconds kWaitLimit{30};

// A frame of one opaque colour (0xAARRGGBB) in the engine's BGRA byte order, rows top-down;
// its first `bandRows` rows in the colour `band`.
std::shared_ptr<cefstub::Pixels> Frame(int width, int height, uint32_t colour, uint32_t band = 0, int bandRows = 0);

// An environment variable of the program, "<unset>" when it is not set.
std::wstring Variable(const wchar_t* name);

// The folder "cef" with the library's file beside the test's "executable" (its working
// folder), made findable through PATH as the launcher does; PATH and ComSpec come back
// afterwards.
class LibraryFolder {
 public:
  explicit LibraryFolder(bool withLibraryFile = true);
  ~LibraryFolder();
  // The working folder in Windows form, with a separator.
  const std::wstring& executableFolder() const { return folder_; }

 private:
  std::wstring path_;
  std::wstring comSpec_;
  std::wstring folder_;
};

// Where a report or question arrived.
enum class Thread { kUi, kLibraryUi, kLibraryIo, kRenderer, kOther };
Thread CurrentThread();
const char* ThreadName(Thread thread);

struct Event {
  Event(std::string name, std::string text = std::string(), int number = 0, CefRefPtr<CefBrowser> browser = nullptr,
        CefRefPtr<CefFrame> frame = nullptr)
      : name(std::move(name)), text(std::move(text)), number(number), browser(std::move(browser)),
        frame(std::move(frame)) {}

  std::string name;
  std::string text;   // an address, a title, a URL, a function name
  int number = 0;     // a status, an error code, a size
  Thread thread = Thread::kOther;
  CefRefPtr<CefBrowser> browser;
  CefRefPtr<CefFrame> frame;
  std::string pixels;  // HandlePaint: the buffer's bytes (frames up to 64 KiB)
  int width = 0;
  int height = 0;
};

class RecordingDelegate : public zav_comp::BrowserHandler::HandlerDelegate {
 public:
  // Answers to the questions.
  std::function<bool(const std::string& url)> popupAnswer = [](const std::string&) { return false; };
  bool cancelNavigation = false;
  cef_return_value_t resourceAnswer = RV_CONTINUE;
  bool allowProtocol = false;
  bool handleFileDialog = false;

  std::vector<Event> events() const;
  std::vector<Event> Named(const std::string& name) const;
  // Waits (bounded) until an event of that name satisfies `match`; the first such event.
  bool WaitFor(const std::string& name, std::function<bool(const Event&)> match = nullptr,
               std::chrono::milliseconds limit = kWaitLimit) const;
  bool WaitForCount(const std::string& name, size_t count, std::chrono::milliseconds limit = kWaitLimit) const;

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

 private:
  void Record(Event event);

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<Event> events_;
};

// A started browser library with a UI thread; what a browser control would do with its
// handler. Each test's fixture starts the library through the browser manager.
class BrowserTest : public testing::Test {
 protected:
  void TearDown() override;

  // Starts the library through the manager; false when it did not start.
  bool StartLibrary();
  // A handler wired to a new delegate, as a control wires it, with a view of that size.
  CefRefPtr<zav_comp::BrowserHandler> MakeHandler(int width = 800, int height = 450);
  // A windowless browser of the handler, created with the URL.
  void CreateBrowser(CefRefPtr<zav_comp::BrowserHandler> handler, const std::string& url = std::string(),
                     bool transparent = false);
  // A visible top-level window of the UI thread, of that size at (100, 100), that draws
  // nothing itself: the parent of windowed browsers. Destroyed at shutdown.
  HWND MakeParentWindow(int width, int height);
  // A windowed browser of the handler in a child window of `parent` at `place`, created on
  // the UI thread with a windowed control's style.
  void CreateWindowedBrowser(CefRefPtr<zav_comp::BrowserHandler> handler, HWND parent, RECT place,
                             const std::string& url = std::string());
  // A pixel of the window's presented surface, read on the library's UI thread (which paints
  // windowed browsers), once what it had queued has run; 0 when there is no such window.
  uint32_t PresentedPixel(HWND window, int x, int y);
  // The handler's main browser once its creation reached the UI thread.
  CefRefPtr<CefBrowser> WaitForBrowser(CefRefPtr<zav_comp::BrowserHandler> handler);
  // Closes every browser, detaches the delegates on the UI thread and shuts the library down
  // once no browser lives.
  void ShutDown();
  int LiveBrowsers();
  // Runs `work` on the library's UI thread and waits until it ran: everything the library
  // had queued there before has run too.
  void OnLibraryUi(std::function<void()> work = [] {});

  testsupport::RegisteredThread ui_{kMainThreadId, zbase::MessageLoop::kUI};
  std::unique_ptr<LibraryFolder> folder_;
  std::vector<CefRefPtr<zav_comp::BrowserHandler>> handlers_;
  std::vector<std::unique_ptr<RecordingDelegate>> delegates_;
  std::vector<HWND> parents_;
  bool shutDown_ = false;
};

}  // namespace browsertest
