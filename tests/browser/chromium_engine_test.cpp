// The library with its real engine, Chromium from Debian, against pages of the loopback test
// server: what a real page load, failure, pop-up, dialog and crash report to the handler.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "browser/cef_manager.h"
#include "include/cef_app.h"
#include "platform/testing/browser_engine.h"
#include "platform/testing/user_input.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/http_server.h"
#include "tests/support/test_dirs.h"

// Handed to posix_spawn at the end, so that the peer runs with this test's environment.
extern char** environ;

namespace browsertest {
namespace {

void ServePage(testsupport::HttpServer& server, const std::string& path, std::string html, int status = 200) {
  // The handler keeps its own copies of the page and the status, because it answers requests long
  // after this function has returned.
  server.SetHandler(path, [html, status](const testsupport::HttpRequest&) {
    testsupport::HttpResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    response.body = html;
    return response;
  });
}

// A loopback port nothing listens on.
std::string RefusedUrl() {
  uint16_t port;
  {
    testsupport::HttpServer closed;
    port = closed.Port();
  }
  return "http://127.0.0.1:" + std::to_string(port) + "/nothing";
}

// Each test starts the library over Chromium, serves its pages from server_ and reads what the
// handler reported from its delegate. delegates_[0] is that of the test's first MakeHandler call.
class ChromiumEngine : public BrowserTest {
 protected:
  void SetUp() override {
    platform::testing::UseChromiumBrowserEngine();
    ASSERT_TRUE(StartLibrary());
  }

  testsupport::HttpServer server_;
};

// The main frame's load end of that address.
std::function<bool(const Event&)> LoadEndOf(const std::string& url) {
  // Load ends of inner frames are left out, and so are events without a frame. The address is
  // copied into the function, which WaitFor may call after the caller's string has gone.
  return [url](const Event& event) { return event.frame && event.frame->IsMain() && event.text == url; };
}

// Looks only at the event's text, so it also serves for "before-popup", where the text is the
// address the page wanted to open.
std::function<bool(const Event&)> Titled(const std::string& title) {
  return [title](const Event& event) { return event.text == title; };
}

// The processes of the process group, other than zombies.
std::vector<int> GroupProcesses(int group) {
  // Stays empty if /proc cannot be opened. The engine's process leads a group of its own, so this
  // finds its helpers as well.
  std::vector<int> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    // atoi gives 0 for names such as "self", which drops everything that is not a process. For one
    // that ended meanwhile getpgid gives -1, which matches no group.
    if (pid <= 0 || getpgid(pid) != group) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state letter follows the command name, which is in brackets and may itself hold spaces
    // and brackets. Hence the search for the last one: in "12 (a) b) S 1" it is the one after b,
    // and two further on stands S. A zombie has ended already and only waits to be collected, so
    // it is not counted.
    const size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z') continue;
    found.push_back(pid);
  }
  closedir(proc);
  return found;
}

std::string CommandLineOf(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The kernel separates the arguments with zero bytes; as spaces they make one searchable line.
  // The text is empty if the process has gone.
  for (char& c : text) c = c ? c : ' ';
  return text;
}

// A left click at (x, y) of the view.
void Click(CefRefPtr<CefBrowserHost> host, int x, int y) {
  CefMouseEvent at;
  at.x = x;
  at.y = y;
  // A press and then a release, both with a click count of 1: the page sees a click only after
  // both.
  host->SendMouseClickEvent(at, MBT_LEFT, false, 1);
  host->SendMouseClickEvent(at, MBT_LEFT, true, 1);
}

// Waits (bounded) until `done` holds.
bool Eventually(std::function<bool()> done) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  // The condition is checked before the clock, so one that already holds succeeds without
  // sleeping, and it is tried at least once.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST_F(ChromiumEngine, PageLoadsWithItsStatusAndTitle) {
  ServePage(server_, "/page.html", "<title>First page</title><p>hello</p>");
  auto handler = MakeHandler();
  CreateBrowser(handler, server_.Url("/page.html"));
  RecordingDelegate& page = *delegates_[0];

  ASSERT_TRUE(page.WaitFor("load-end", LoadEndOf(server_.Url("/page.html"))));
  // Load ends of other addresses are skipped; only the requested page has to report 200, on the
  // application's UI thread.
  for (const Event& end : page.Named("load-end")) {
    if (end.text != server_.Url("/page.html")) continue;
    EXPECT_EQ(end.number, 200);
    EXPECT_EQ(end.thread, Thread::kUi);
  }
  EXPECT_TRUE(page.WaitFor("title", Titled("First page")));
  ASSERT_TRUE(page.WaitFor("paint"));
  const Event paint = page.Named("paint").front();
  EXPECT_EQ(paint.width, 800);
  EXPECT_EQ(paint.height, 450);
  EXPECT_EQ(paint.thread, Thread::kUi);
  EXPECT_TRUE(page.WaitFor("loading", [](const Event& e) { return e.text == "idle"; }));
  // Resource requests are reported on the library's IO thread and navigations on its UI thread,
  // where they are answered. All other events of this page have to arrive on the application's UI
  // thread.
  for (const Event& event : page.events()) {
    EXPECT_EQ(event.thread, event.name == "resource" ? Thread::kLibraryIo
                            : event.name == "before-browse" ? Thread::kLibraryUi
                                                            : Thread::kUi)
        << event.name << " came on the " << ThreadName(event.thread) << " thread";
  }
}

TEST_F(ChromiumEngine, MissingPageEndsWithItsStatus) {
  ServePage(server_, "/missing.html", "<title>Not here</title>", 404);
  auto handler = MakeHandler();
  CreateBrowser(handler, server_.Url("/missing.html"));
  RecordingDelegate& page = *delegates_[0];

  ASSERT_TRUE(page.WaitFor("load-end", LoadEndOf(server_.Url("/missing.html"))));
  // An error status is still a completed load: the server answered and sent a page. Only a
  // connection that fails counts as a load error.
  EXPECT_EQ(page.Named("load-end").back().number, 404);
  EXPECT_TRUE(page.Named("load-error").empty());
}

TEST_F(ChromiumEngine, RefusedConnectionIsALoadError) {
  const std::string url = RefusedUrl();
  auto handler = MakeHandler();
  CreateBrowser(handler, url);
  RecordingDelegate& page = *delegates_[0];

  ASSERT_TRUE(page.WaitFor("load-error"));
  const Event error = page.Named("load-error").front();
  EXPECT_EQ(error.number, ERR_CONNECTION_REFUSED);
  EXPECT_EQ(error.text, url);
  EXPECT_EQ(error.thread, Thread::kUi);
  EXPECT_TRUE(page.WaitFor("loading", [](const Event& e) { return e.text == "idle"; }));
  // Chromium shows a page of its own after a failure. Its load must not be reported as if the
  // requested address had arrived.
  for (const Event& end : page.Named("load-end")) EXPECT_NE(end.text, url) << "the error page counts as no load";
}

TEST_F(ChromiumEngine, TitleFollowsTheDocument) {
  ServePage(server_, "/title.html",
            "<title>Before</title><script>addEventListener('load', () => { document.title = 'After'; });</script>");
  auto handler = MakeHandler();
  CreateBrowser(handler, server_.Url("/title.html"));
  RecordingDelegate& page = *delegates_[0];

  ASSERT_TRUE(page.WaitFor("title", Titled("After")));
  std::vector<std::string> titles;
  for (const Event& title : page.Named("title")) titles.push_back(title.text);
  // The title in the markup is reported first and the one set by the script second, each once.
  EXPECT_EQ(titles, (std::vector<std::string>{"Before", "After"}));
}

// A page whose whole body is a link with a target, and whose key presses open a window.
constexpr const char* kPopupPage =
    "<title>Links</title><body style='margin:0'>"
    "<a href='/blank-target.html' target='_blank' style='display:block;width:800px;height:200px'>link</a>"
    "<script>addEventListener('keydown', () => { window.open('/opened.html', 'side', 'width=300'); });</script>";

TEST_F(ChromiumEngine, PopupsComeBackAsRequestsAndOpenNothing) {
  ServePage(server_, "/links.html", kPopupPage);
  ServePage(server_, "/blank-target.html", "<title>Target</title>");
  ServePage(server_, "/opened.html", "<title>Opened</title>");
  auto handler = MakeHandler();
  CreateBrowser(handler, server_.Url("/links.html"));
  RecordingDelegate& page = *delegates_[0];
  ASSERT_TRUE(page.WaitFor("load-end", LoadEndOf(server_.Url("/links.html"))));
  CefRefPtr<CefBrowserHost> host = handler->GetMainBrowser()->GetHost();

  // The link covers the top 800 by 200 of the page, so 100,100 hits it.
  Click(host, 100, 100);
  ASSERT_TRUE(page.WaitFor("before-popup", Titled(server_.Url("/blank-target.html"))));
  CefKeyEvent key;
  // A raw key down is enough to raise the page's keydown event, whose listener calls window.open.
  key.type = KEYEVENT_RAWKEYDOWN;
  key.windows_key_code = 'A';
  host->SendKeyEvent(key);
  ASSERT_TRUE(page.WaitFor("before-popup", Titled(server_.Url("/opened.html"))));

  for (const Event& popup : page.Named("before-popup")) EXPECT_EQ(popup.thread, Thread::kLibraryUi);
  // Three signs that nothing opened: one creation in all, one live browser, and no request for
  // either address at the server.
  EXPECT_EQ(page.Named("after-created").size(), 1u);
  EXPECT_EQ(LiveBrowsers(), 1);
  EXPECT_EQ(server_.RequestCount("/blank-target.html"), 0);
  EXPECT_EQ(server_.RequestCount("/opened.html"), 0);
}

TEST_F(ChromiumEngine, PopupTheControlAcceptsLoadsInItsBrowser) {
  ServePage(server_, "/links.html", kPopupPage);
  ServePage(server_, "/blank-target.html", "<title>Target</title>");
  auto handler = MakeHandler();
  RecordingDelegate& page = *delegates_[0];
  // Set before the browser is created, so the answer is in place whenever the page asks. True
  // means that the control takes the address over.
  page.popupAnswer = [](const std::string&) { return true; };
  CreateBrowser(handler, server_.Url("/links.html"));
  ASSERT_TRUE(page.WaitFor("load-end", LoadEndOf(server_.Url("/links.html"))));

  Click(handler->GetMainBrowser()->GetHost(), 50, 50);

  ASSERT_TRUE(page.WaitFor("before-popup"));
  ASSERT_TRUE(page.WaitFor("load-end", LoadEndOf(server_.Url("/blank-target.html"))));
  // The target was loaded, yet only one browser was ever created, so it replaced the page in the
  // same browser.
  EXPECT_EQ(page.Named("after-created").size(), 1u);
}

TEST_F(ChromiumEngine, ScriptDialogsAreAnsweredAndThePageGoesOn) {
  ServePage(server_, "/dialogs.html",
            "<script>alert('hello'); document.title = 'confirmed ' + confirm('sure?') + ' ' + prompt('name');</script>");
  auto handler = MakeHandler();
  CreateBrowser(handler, server_.Url("/dialogs.html"));
  RecordingDelegate& page = *delegates_[0];

  // The script goes on only when each dialog has been answered, so this title proves that all
  // three were. False and null are what a page gets from a cancelled confirm and prompt.
  EXPECT_TRUE(page.WaitFor("title", Titled("confirmed false null")));
}

TEST_F(ChromiumEngine, KilledRendererIsReportedAndThePageLoadsAgain) {
  ServePage(server_, "/page.html", "<title>Alive</title>");
  auto handler = MakeHandler();
  CreateBrowser(handler, server_.Url("/page.html"));
  RecordingDelegate& page = *delegates_[0];
  ASSERT_TRUE(page.WaitFor("load-end", LoadEndOf(server_.Url("/page.html"))));

  const int browser = platform::testing::RunningChromiumProcess();
  ASSERT_GT(browser, 0);
  int renderers = 0;
  for (int pid : GroupProcesses(browser)) {
    // Only the page's processes are killed; the browser process itself has to live on to report
    // the loss and load the page again.
    if (CommandLineOf(pid).find("--type=renderer") == std::string::npos) continue;
    kill(pid, SIGKILL);
    ++renderers;
  }
  ASSERT_GT(renderers, 0);
  ASSERT_TRUE(page.WaitFor("render-terminated"));
  EXPECT_EQ(page.Named("render-terminated").front().thread, Thread::kUi);

  handler->GetMainBrowser()->Reload();
  // Counts from the load ends seen so far, so the first load cannot be taken for the one after
  // Reload.
  EXPECT_TRUE(page.WaitForCount("load-end", page.Named("load-end").size() + 1));
  EXPECT_EQ(page.Named("load-end").back().number, 200);
  EXPECT_EQ(page.Named("load-end").back().text, server_.Url("/page.html"));
}

TEST_F(ChromiumEngine, WindowedPageShowsInItsChildWindow) {
  ServePage(server_, "/green.html", "<body style='margin:0;background:#00ff00'></body>");
  HWND parent = MakeParentWindow(200, 150);
  auto handler = MakeHandler();
  CreateWindowedBrowser(handler, parent, {20, 10, 180, 130}, server_.Url("/green.html"));
  ASSERT_TRUE(delegates_[0]->WaitFor("load-end", LoadEndOf(server_.Url("/green.html"))));

  // The engine's frames come compressed: green within a few steps.
  auto green = [&](int x, int y) {
    const uint32_t pixel = PresentedPixel(parent, x, y);
    return (pixel >> 24) == 0xFF && ((pixel >> 16) & 0xFF) < 0x20 && ((pixel >> 8) & 0xFF) > 0xE0 && (pixel & 0xFF) < 0x20;
  };
  // The rectangle runs from 20,10 to 180,130 with the right and bottom edges excluded, so 179,129
  // is the last pixel of the page and 180,130 the first one past it.
  EXPECT_TRUE(Eventually([&] { return green(179, 129); }));
  EXPECT_TRUE(green(20, 10));
  EXPECT_FALSE(green(19, 10));
  EXPECT_FALSE(green(180, 130));
  // A windowed page is drawn into its child window, so the handler gets no frames to paint.
  EXPECT_TRUE(delegates_[0]->Named("paint").empty());
}

TEST_F(ChromiumEngine, WhatTheUserDoesInTheChildWindowReachesThePage) {
  ServePage(server_, "/button.html",
            "<title>Waiting</title><body style='margin:0'>"
            "<button style='position:absolute;left:40px;top:30px;width:80px;height:40px'"
            " onclick=\"document.title = 'clicked'\">Go</button>"
            "<input style='position:absolute;left:40px;top:90px;width:100px'"
            " oninput=\"document.title = 'typed ' + this.value\">");
  HWND parent = MakeParentWindow(240, 200);
  auto handler = MakeHandler();
  CreateWindowedBrowser(handler, parent, {20, 10, 220, 190}, server_.Url("/button.html"));
  RecordingDelegate& page = *delegates_[0];
  ASSERT_TRUE(page.WaitFor("load-end", LoadEndOf(server_.Url("/button.html"))));
  HWND child = WaitForBrowser(handler)->GetHost()->GetWindowHandle();
  ASSERT_TRUE(child);

  namespace user = platform::testing;
  user::ResetUserInput();
  // The child window shows the page from its corner, so page and window coordinates agree. The
  // button spans 40 to 120 across and 30 to 70 down, which puts its middle at 80,50.
  user::Click(user::ScreenPoint(child, POINT{80, 50}));
  EXPECT_TRUE(page.WaitFor("title", Titled("clicked")));
  // Typed text, a character beyond U+FFFF too, lands in the field the click focused.
  user::Click(user::ScreenPoint(child, POINT{60, 100}));
  // The last character takes two UTF-16 units on Windows. They have to reach the page as one
  // character, or the title would not match.
  user::TypeText(L"Hé\U0001F600");
  EXPECT_TRUE(page.WaitFor("title", Titled("typed Hé\U0001F600")));
}

TEST_F(ChromiumEngine, InputReachesThePage) {
  ServePage(server_, "/input.html",
            "<title>Waiting</title><body style='margin:0;height:2000px'><script>"
            "addEventListener('mousedown', (e) => { document.title = 'down ' + e.clientX + ',' + e.clientY; });"
            "addEventListener('keydown', (e) => { document.title = 'key ' + e.keyCode; });"
            "addEventListener('wheel', (e) => { document.title = 'wheel ' + e.deltaY; });"
            "</script>");
  auto handler = MakeHandler();
  CreateBrowser(handler, server_.Url("/input.html"));
  RecordingDelegate& page = *delegates_[0];
  ASSERT_TRUE(page.WaitFor("load-end", LoadEndOf(server_.Url("/input.html"))));
  CefRefPtr<CefBrowserHost> host = handler->GetMainBrowser()->GetHost();

  CefMouseEvent at;
  at.x = 30;
  at.y = 40;
  // Only the press is sent, because the page listens for mousedown. The position in the title
  // shows that view and page coordinates are the same.
  host->SendMouseClickEvent(at, MBT_LEFT, false, 1);
  EXPECT_TRUE(page.WaitFor("title", Titled("down 30,40")));
  CefKeyEvent key;
  key.type = KEYEVENT_RAWKEYDOWN;
  // 0x28 is 40 in decimal, the key code the page reports below.
  key.windows_key_code = 0x28;  // the down arrow
  host->SendKeyEvent(key);
  EXPECT_TRUE(page.WaitFor("title", Titled("key 40")));
  // CEF and the page count in opposite directions: -120 here arrives as a deltaY of 120.
  host->SendMouseWheelEvent(at, 0, -120);  // the wheel turned towards the user: the page goes down
  EXPECT_TRUE(page.WaitFor("title", Titled("wheel 120")));
}

TEST_F(ChromiumEngine, PagesCallTheNativeFunctionsOfTheExtension) {
  ServePage(server_, "/bridge.html",
            "<title>Bridge</title><script>"
            "window.onerror = (message) => { document.title = 'error ' + message; };"
            "ZavCefWebInstance.call('answer', {question: 42}, () => {});"
            "setTimeout(() => ZavCefWebInstance.call('no callback'));"
            "</script>");
  auto handler = MakeHandler();
  CreateBrowser(handler, server_.Url("/bridge.html"));
  RecordingDelegate& page = *delegates_[0];

  ASSERT_TRUE(page.WaitFor("call-cpp"));
  const Event call = page.Named("call-cpp").front();
  // The event's text is the function's name, a space and the object the page passed, as JSON.
  EXPECT_EQ(call.text, "answer {\"question\":42}");
  EXPECT_EQ(call.thread, Thread::kLibraryUi);
  // The second call has neither parameters nor a callback, so the extension throws and the page's
  // onerror puts the message into the title. It runs from a timer, apart from the valid call
  // before it.
  EXPECT_TRUE(page.WaitFor("title", [](const Event& e) { return e.text.find("Invalid arguments.") != std::string::npos; }));
}

TEST_F(ChromiumEngine, BrowserProcessIsGoneAfterShutdown) {
  auto handler = MakeHandler();
  CreateBrowser(handler, "about:blank");
  WaitForBrowser(handler);
  // The number has to be read while the engine runs. Finding processes in its group before
  // ShutDown gives the empty list afterwards its meaning.
  const int browser = platform::testing::RunningChromiumProcess();
  ASSERT_GT(browser, 0);
  ASSERT_FALSE(GroupProcesses(browser).empty());

  ShutDown();

  EXPECT_TRUE(Eventually([&] { return GroupProcesses(browser).empty(); }));
}

TEST(ChromiumEngineStart, MissingChromiumMeansNoLibrary) {
  platform::testing::UseChromiumBrowserEngine();
  // Points the engine at a program that does not exist. The variable belongs to the whole process,
  // so it is removed again at the end for the tests that follow.
  setenv("CORVANTH_CHROMIUM", "/nonexistent/chromium-headless-shell", 1);
  LibraryFolder folder;
  CefSettings settings = {};
  settings.size = sizeof settings;
  zav_comp::CefManager& manager = zav_comp::CefManager::Instance();
  EXPECT_FALSE(manager.Initialize(folder.executableFolder() + zav_comp::kBrowserDataFolderName, settings));
  EXPECT_FALSE(manager.initialized);
  EXPECT_FALSE(platform::testing::BrowserLibraryRunning());
  unsetenv("CORVANTH_CHROMIUM");
}

}  // namespace
}  // namespace browsertest

namespace browsertest {
namespace {

// The launcher has to be a process of its own here, since it is killed without a chance to clean
// up: no destructor and no Shutdown runs in it, and the browser must end all the same.
TEST(ChromiumEngineOwner, BrowserEndsWithAKilledLauncher) {
  LibraryFolder folder;  // the folder "cef" with its file, in the test's working folder
  const std::string peer = testsupport::BinDir() + "/browser_peer";
  const std::string work = testsupport::WorkDir();
  // The peer's argument list: its own path, then the working folder in which it leaves the
  // browser's process number. posix_spawn needs the null at the end.
  char* arguments[] = {const_cast<char*>(peer.c_str()), const_cast<char*>(work.c_str()), nullptr};
  pid_t launcher = -1;
  ASSERT_EQ(posix_spawn(&launcher, peer.c_str(), nullptr, nullptr, arguments, environ), 0);
  int browser = -1;
  ASSERT_TRUE(Eventually([&] {
    std::ifstream pid(work + "/chromium.pid");
    // Reading fails while the file is missing or still empty, and then the wait goes on until a
    // number can be read.
    return static_cast<bool>(pid >> browser);
  })) << "the peer started no browser";
  ASSERT_GT(browser, 0);
  ASSERT_FALSE(GroupProcesses(browser).empty());

  kill(launcher, SIGKILL);
  // Collects the killed launcher, so it is certain to have ended before the browser's processes
  // are looked for.
  waitpid(launcher, nullptr, 0);

  EXPECT_TRUE(Eventually([&] { return GroupProcesses(browser).empty(); }))
      << "processes of the browser outlived the launcher";
}

}  // namespace
}  // namespace browsertest
