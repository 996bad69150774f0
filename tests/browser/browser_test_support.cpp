/*
 * Runs the browser library inside a test and shows the test what the library reports. The delegate
 * turns a callback into an event stamped with its thread and appends it to a list under a lock;
 * test code reads copies of that list or sleeps on a condition variable until the list holds what
 * it needs. The fixture starts the library, pairs a handler with a delegate by position, and
 * creates browsers through the handlers. Work for the UI thread goes through `ui_`, work for the
 * library's own UI thread through posted tasks. Shutdown closes browsers first, then detaches
 * delegates, stops the library and restores the environment last.
 */
#include "tests/browser/browser_test_support.h"

#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "browser/cef_manager.h"
#include "include/cef_task.h"
#include "platform/kernel/paths.h"
#include "platform/testing/browser_engine.h"
#include "platform/testing/presented_windows.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"

namespace browsertest {

// The first call returns the size with the terminator, the second the length without it, so the
// resize drops the terminator: for "abc" they give 4 and then 3.
std::wstring Variable(const wchar_t* name) {
  DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return L"<unset>";
  std::wstring value(needed, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), needed));
  return value;
}

std::shared_ptr<cefstub::Pixels> Frame(int width, int height, uint32_t colour, uint32_t band, int bandRows) {
  auto pixels = std::make_shared<cefstub::Pixels>();
  pixels->width = width;
  pixels->height = height;
  for (int at = 0; at < width * height; ++at) {
    // `at / width` is the row: with width 4 and one band row, pixels 0 to 3 take `band` and pixel
    // 4 starts the first row of `colour`.
    const uint32_t pixel = at / width < bandRows ? band : colour;
    // The lowest byte goes first, so 0xFF112233 is stored as 33 22 11 FF.
    for (int shift : {0, 8, 16, 24}) pixels->bytes.push_back(static_cast<uint8_t>(pixel >> shift));
  }
  return pixels;
}

LibraryFolder::LibraryFolder(bool withLibraryFile) {
  // Both variables are saved before AddBrowserDirToPath runs, because the destructor puts these
  // values back.
  path_ = Variable(L"PATH");
  comSpec_ = Variable(L"ComSpec");
  folder_ = platform::WindowsPathFromHost(testsupport::WorkDir()) + L"\\";
  std::filesystem::create_directories(testsupport::WorkDir() + "/cef");
  if (withLibraryFile) testsupport::WriteFileBytes(testsupport::WorkDir() + "/cef/zav_libcef.dll", "");
  EXPECT_TRUE(zav_comp::CefManager::AddBrowserDirToPath(folder_));
}

LibraryFolder::~LibraryFolder() {
  SetEnvironmentVariableW(L"PATH", path_.c_str());
  // A null value deletes the variable, so a ComSpec that was not set before is not set afterwards
  // either.
  SetEnvironmentVariableW(L"ComSpec", comSpec_ == L"<unset>" ? nullptr : comSpec_.c_str());
}

// The first match wins, so the thread registered as kMainThreadId is reported as kUi before the
// library is asked about its own threads.
Thread CurrentThread() {
  if (ThreadRegistry::CurrentThreadId() == kMainThreadId) return Thread::kUi;
  if (CefCurrentlyOn(TID_UI)) return Thread::kLibraryUi;
  if (CefCurrentlyOn(TID_IO)) return Thread::kLibraryIo;
  if (CefCurrentlyOn(TID_RENDERER)) return Thread::kRenderer;
  return Thread::kOther;
}

const char* ThreadName(Thread thread) {
  // Indexed by the enum's value: the order here must follow the order of `Thread`.
  static const char* kNames[] = {"UI", "library UI", "library IO", "renderer", "other"};
  return kNames[static_cast<int>(thread)];
}

// ---- RecordingDelegate

void RecordingDelegate::Record(Event event) {
  // Stamped here because Record runs directly on the thread that delivered the callback.
  event.thread = CurrentThread();
  {
    std::lock_guard<std::mutex> hold(lock_);
    events_.push_back(std::move(event));
  }
  // Notified after the lock is released, so a woken waiter can take it at once. All waiters are
  // woken since they may be waiting for different events.
  changed_.notify_all();
}

// Returns a copy, since a callback on another thread may append, and so reallocate the list, as
// soon as the lock is gone.
std::vector<Event> RecordingDelegate::events() const {
  std::lock_guard<std::mutex> hold(lock_);
  return events_;
}

std::vector<Event> RecordingDelegate::Named(const std::string& name) const {
  std::vector<Event> found;
  // The loop runs over a temporary copy, so moving events out of it leaves the record itself
  // intact. Arrival order is kept.
  for (Event& event : events()) {
    if (event.name == name) found.push_back(std::move(event));
  }
  return found;
}

// Scans the whole record before sleeping, so an event that arrived earlier satisfies the wait at
// once; to wait for a further one, use WaitForCount or a `match` that tells them apart. `match`
// runs with `lock_` held and must not call back into this delegate, as the mutex is not recursive.
// Returns false when the limit passes.
bool RecordingDelegate::WaitFor(const std::string& name, std::function<bool(const Event&)> match,
                                std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> hold(lock_);
  return changed_.wait_for(hold, limit, [&] {
    for (const Event& event : events_) {
      if (event.name == name && (!match || match(event))) return true;
    }
    return false;
  });
}

// `count` is a total since the delegate was made, not since this call: after two "paint" events,
// waiting for the next one takes a count of 3.
bool RecordingDelegate::WaitForCount(const std::string& name, size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> hold(lock_);
  return changed_.wait_for(hold, limit, [&] {
    size_t seen = 0;
    for (const Event& event : events_) seen += event.name == name;
    return seen >= count;
  });
}

void RecordingDelegate::HandlePaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type,
                                    const CefRenderHandler::RectList& dirtyRects, const std::string* buffer, int width,
                                    int height) {
  // `number` holds the buffer's size in bytes, also for frames whose pixels are not kept.
  Event event{"paint", type == PET_VIEW ? "view" : "popup", static_cast<int>(buffer->size())};
  event.browser = browser;
  event.width = width;
  event.height = height;
  // 65536 bytes is a frame of 128 by 128 at four bytes a pixel. The default view of 800 by 450
  // needs 1,440,000, so its events have empty `pixels`.
  if (buffer->size() <= 65536) event.pixels = *buffer;
  // Just the first dirty rectangle is added, giving a text such as "view 0,0 800x450"; with no
  // rectangles the text stays "view".
  if (!dirtyRects.empty()) {
    const CefRect& rect = dirtyRects.front();
    event.text += " " + std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) +
                  "x" + std::to_string(rect.height);
  }
  Record(std::move(event));
}

void RecordingDelegate::HandlePopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  Record({"popup-show", show ? "shown" : "hidden", 0, browser});
}

void RecordingDelegate::HandlePopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) {
  // `number` is the popup's width; its height is not recorded.
  Record({"popup-size", std::to_string(rect.x) + "," + std::to_string(rect.y), rect.width, browser});
}

void RecordingDelegate::RefreshViewPosition() { Record({"refresh-view-position"}); }

void RecordingDelegate::HandleBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                CefRefPtr<CefContextMenuParams>, CefRefPtr<CefMenuModel>) {
  Record({"before-context-menu", "", 0, browser, frame});
}

bool RecordingDelegate::HandleContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                 CefRefPtr<CefContextMenuParams>, int commandId, int) {
  Record({"context-menu-command", "", commandId, browser, frame});
  return true;
}

void RecordingDelegate::HandleAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                            const CefString& url) {
  Record({"address", url.ToString(), frame->IsMain() ? 1 : 0, browser, frame});
}

void RecordingDelegate::HandleTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
  Record({"title", title.ToString(), 0, browser});
}

void RecordingDelegate::HandleLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                                                 bool canGoForward) {
  // `number` is a bit mask: 1 for back, 2 for forward, 3 when both are possible.
  Record({"loading", isLoading ? "loading" : "idle", (canGoBack ? 1 : 0) | (canGoForward ? 2 : 0), browser});
}

void RecordingDelegate::HandleLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
  Record({"load-start", frame->GetURL().ToString(), frame->IsMain() ? 1 : 0, browser, frame});
}

void RecordingDelegate::HandleLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) {
  // `number` is the HTTP status here, not the main-frame mark that load-start carries; ask the
  // event's `frame` for that.
  Record({"load-end", frame->GetURL().ToString(), httpStatusCode, browser, frame});
}

void RecordingDelegate::HandleLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        cef_errorcode_t errorCode, const CefString&, const CefString& failedUrl) {
  Record({"load-error", failedUrl.ToString(), errorCode, browser, frame});
}

bool RecordingDelegate::HandleBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          const CefString& targetUrl, const CefString&, cef_window_open_disposition_t,
                                          bool, const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&,
                                          CefBrowserSettings&, bool*) {
  Record({"before-popup", targetUrl.ToString(), 0, browser, frame});
  // Called without `lock_` held, so the answer function may read this delegate's events. The event
  // is already recorded by then, so a waiter can wake before the answer is given.
  return popupAnswer(targetUrl.ToString());
}

void RecordingDelegate::HandleAfterCreated(CefRefPtr<CefBrowser> browser) {
  Record({"after-created", "", browser->GetIdentifier(), browser});
}

void RecordingDelegate::HandleBeforeClose(CefRefPtr<CefBrowser> browser) {
  Record({"before-close", "", browser->GetIdentifier(), browser});
}

bool RecordingDelegate::HandleBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                           CefRefPtr<CefRequest> request, bool isRedirect) {
  Record({"before-browse", request->GetURL().ToString(), isRedirect ? 1 : 0, browser, frame});
  // The same answer goes to first requests and redirects alike, so set it before the navigation
  // starts.
  return cancelNavigation;
}

void RecordingDelegate::HandleProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url,
                                                bool& allowOsExecution) {
  Record({"protocol", url.ToString(), 0, browser});
  allowOsExecution = allowProtocol;
}

cef_return_value_t RecordingDelegate::HandleBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                               CefRefPtr<CefRequest> request,
                                                               CefRefPtr<CefRequestCallback>) {
  Record({"resource", request->GetURL().ToString(), request->GetResourceType(), browser, frame});
  // The request callback is not kept, so an RV_CONTINUE_ASYNC answer would get no later verdict
  // from this class.
  return resourceAnswer;
}

void RecordingDelegate::HandleRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) {
  Record({"render-terminated", "", status, browser});
}

void RecordingDelegate::HandleBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem>,
                                             const CefString& suggestedName, CefRefPtr<CefBeforeDownloadCallback>) {
  Record({"before-download", suggestedName.ToString(), 0, browser});
}

void RecordingDelegate::HandleDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem>,
                                              CefRefPtr<CefDownloadItemCallback>) {
  Record({"download-updated", "", 0, browser});
}

bool RecordingDelegate::HandleFileDialog(CefRefPtr<CefBrowser> browser, cef_file_dialog_mode_t mode, const CefString&,
                                         const CefString&, const std::vector<CefString>&, int,
                                         CefRefPtr<CefFileDialogCallback>) {
  Record({"file-dialog", "", mode, browser});
  // True claims the dialog, yet the callback is never called here, so no file gets chosen by this
  // class.
  return handleFileDialog;
}

bool RecordingDelegate::HandleCallCppFunction(const CefString& functionName, const CefString& parameters,
                                              int jsCallbackId, CefRefPtr<CefBrowser> browser) {
  // Name and parameters are joined by one space: "add" with "1,2" is recorded as "add 1,2".
  Record({"call-cpp", functionName.ToString() + " " + parameters.ToString(), jsCallbackId, browser});
  return true;
}

bool RecordingDelegate::HandleExecuteCppCallback(int cppCallbackId, const CefString& result) {
  Record({"cpp-callback", result.ToString(), cppCallbackId});
  return true;
}

// ---- BrowserTest

void BrowserTest::TearDown() { ShutDown(); }

bool BrowserTest::StartLibrary() {
  // Must come before Initialize: it puts the library's folder on PATH and supplies the executable
  // folder, whose trailing separator lets the data folder's name be appended directly.
  folder_ = std::make_unique<LibraryFolder>();
  CefSettings settings = {};
  settings.size = sizeof settings;
  return zav_comp::CefManager::Instance().Initialize(folder_->executableFolder() + zav_comp::kBrowserDataFolderName,
                                                     settings);
}

CefRefPtr<zav_comp::BrowserHandler> BrowserTest::MakeHandler(int width, int height) {
  CefRefPtr<zav_comp::BrowserHandler> handler = new zav_comp::BrowserHandler;
  // `delegates_` and `handlers_` grow together, and WaitForBrowser relies on equal indexes. The
  // handler gets a raw pointer; the fixture owns the delegate until ShutDown, and growth of the
  // vector does not move it.
  delegates_.push_back(std::make_unique<RecordingDelegate>());
  RecordingDelegate* delegate = delegates_.back().get();
  ui_.RunAndWait([&] { handler->SetDelegate(delegate); });
  handler->UpdateViewRect({0, 0, width, height});
  handlers_.push_back(handler);
  return handler;
}

// A true result means the request was accepted, not that the browser exists; WaitForBrowser waits
// for that.
void BrowserTest::CreateBrowser(CefRefPtr<zav_comp::BrowserHandler> handler, const std::string& url, bool transparent) {
  CefWindowInfo info;
  info.SetAsWindowless(nullptr, transparent);
  CefBrowserSettings settings;
  ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, handler.get(), url, settings, nullptr));
}

HWND BrowserTest::MakeParentWindow(int width, int height) {
  // Registered once per process through the static, because registering the same class name a
  // second time would fail.
  static const bool registered = [] {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"BrowserTestParent";
    return RegisterClassExW(&windowClass) != 0;
  }();
  EXPECT_TRUE(registered);
  HWND parent = nullptr;
  // A window belongs to the thread that creates it, so it is made on the UI thread and ShutDown
  // destroys it there.
  ui_.RunAndWait([&] {
    parent = CreateWindowExW(0, L"BrowserTestParent", L"parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                             width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  });
  EXPECT_TRUE(parent);
  parents_.push_back(parent);
  return parent;
}

void BrowserTest::CreateWindowedBrowser(CefRefPtr<zav_comp::BrowserHandler> handler, HWND parent, RECT place,
                                        const std::string& url) {
  CefWindowInfo info;
  info.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP;
  info.parent_window = parent;
  info.x = place.left;
  info.y = place.top;
  // The edges become a size: left 10 and right 210 give a width of 200.
  info.width = place.right - place.left;
  info.height = place.bottom - place.top;
  // Carried out of the lambda so that the assertion leaves this method; inside, it would leave
  // just the lambda.
  bool created = false;
  ui_.RunAndWait([&] {
    created = CefBrowserHost::CreateBrowser(info, handler.get(), url, CefBrowserSettings(), nullptr);
  });
  ASSERT_TRUE(created);
}

// A point beyond the right or bottom edge also gives 0, which a fully transparent black pixel
// gives too.
uint32_t BrowserTest::PresentedPixel(HWND window, int x, int y) {
  uint32_t pixel = 0;
  OnLibraryUi([&] {
    std::optional<platform::testing::PresentedWindow> shown = platform::testing::ReadPresentedWindow(window);
    if (shown && x < shown->pixels.width && y < shown->pixels.height) pixel = shown->pixels.At(x, y);
  });
  return pixel;
}

CefRefPtr<CefBrowser> BrowserTest::WaitForBrowser(CefRefPtr<zav_comp::BrowserHandler> handler) {
  for (size_t at = 0; at < handlers_.size(); ++at) {
    if (handlers_[at] != handler) continue;
    // On a timeout the test is marked failed but goes on, and the returned browser may then be
    // null.
    EXPECT_TRUE(delegates_[at]->WaitFor("after-created"));
  }
  return handler->GetMainBrowser();
}

int BrowserTest::LiveBrowsers() {
  int live = -1;
  ui_.RunAndWait([&] { live = zav_comp::CefManager::Instance().liveBrowserCount; });
  return live;
}

// Must not be called on the library's UI thread: it would block the very thread that has to run
// the task until the limit passes.
void BrowserTest::OnLibraryUi(std::function<void()> work) {
  // Shared with the task, so the promise still exists if the task runs after the wait has given
  // up.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ran = done->get_future();
  struct Task : CefTask {
    std::function<void()> work;
    std::shared_ptr<std::promise<void>> done;
    void Execute() override {
      work();
      done->set_value();
    }
    IMPLEMENT_REFCOUNTING(Task);
  };
  CefRefPtr<Task> task = new Task;
  task->work = std::move(work);
  task->done = done;
  ASSERT_TRUE(CefPostTask(TID_UI, task.get()));
  ASSERT_EQ(ran.wait_for(kWaitLimit), std::future_status::ready);
}

void BrowserTest::ShutDown() {
  // A test may shut down by itself; TearDown then finds nothing left to do.
  if (shutDown_) return;
  shutDown_ = true;
  zav_comp::CefManager& manager = zav_comp::CefManager::Instance();
  if (manager.initialized) {
    ui_.RunAndWait([&] {
      for (auto& handler : handlers_) handler->CloseAllBrowser();
    });
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    // Closing finishes after CloseAllBrowser returns, so the count is polled. The sleep is on the
    // test's thread, which leaves the UI thread free between polls.
    while (LiveBrowsers() != 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(LiveBrowsers(), 0) << "every browser closed";
  }
  // Handlers are detached and delegates destroyed in one UI-thread task, so no other UI-thread
  // work can run between the two and meet a dangling pointer.
  ui_.RunAndWait([&] {
    for (auto& handler : handlers_) {
      handler->SetOwnerWindow(nullptr);
      handler->SetDelegate(nullptr);
    }
    delegates_.clear();
  });
  ui_.RunAndWait([&] {
    // DestroyWindow works only on the thread that created the window.
    for (HWND parent : parents_) DestroyWindow(parent);
  });
  parents_.clear();
  ui_.RunAndWait([&] { manager.Shutdown(); });
  EXPECT_FALSE(manager.initialized);
  // A library left running (a browser that never closed) must not leak into the next test.
  if (platform::testing::BrowserLibraryRunning()) {
    // Records the failure without leaving the method, so the cleanup below still runs.
    ADD_FAILURE() << "the library still runs";
    cef_shutdown();
  }
  // The manager outlives the test, so a leftover count would make the next test's shutdown wait
  // for browsers that do not exist.
  ui_.RunAndWait([&] { manager.liveBrowserCount = 0; });
  handlers_.clear();
  // Last, because it restores PATH and ComSpec, which the library's folder was found through.
  folder_.reset();
}

}  // namespace browsertest
