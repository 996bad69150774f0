// The browser handler against the scripted engine: every report reaches the delegate on the
// UI thread, every question is answered on the library's thread that asked it, and the
// handler's own answers, browser bookkeeping and frame buffer behave as the controls rely on.
#include <algorithm>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "browser/cef_manager.h"
#include "include/cef_task.h"
#include "platform/testing/browser_engine.h"
#include "platform/testing/shell.h"
#include "tests/browser/browser_test_support.h"

namespace browsertest {
namespace {

using platform::testing::ScriptedBrowserEngine;

// Common ground for the tests below: one handler with a recording delegate and one browser that is
// already created. Tests raise engine events or ask engine questions, then look at what the
// delegate recorded and which commands the engine received.
class BrowserHandlerTest : public BrowserTest {
 protected:
  // The steps build on each other: the engine is put in place before the library starts, and the
  // browser needs both the library and the handler. The final assertion stops a test from running
  // without a browser.
  void SetUp() override {
    engine_ = std::make_unique<ScriptedBrowserEngine>(platform::testing::UseScriptedBrowserEngine(options_));
    ASSERT_TRUE(StartLibrary());
    handler_ = MakeHandler(4, 2);
    CreateBrowser(handler_);
    browser_ = WaitForBrowser(handler_);
    ASSERT_TRUE(browser_);
  }

  RecordingDelegate& page() { return *delegates_[0]; }
  cefstub::EngineEvents& events() { return engine_->Events(); }
  // This stays the identifier of the first browser, even in tests where a second one becomes the
  // main browser.
  int view() { return browser_->GetIdentifier(); }
  std::string main() { return ScriptedBrowserEngine::MainFrame(view()); }
  // The engine command that loads `url` into the main frame.
  std::string Navigation(const std::string& url) { return "navigate " + std::to_string(view()) + " " + main() + " " + url; }
  // Builds the text of an engine command. For browser 5, "hidden" with "1" gives "hidden 5 1", and
  // "reload" without a rest gives "reload 5".
  std::string Command(const std::string& name, int browser, const std::string& rest = std::string()) {
    return name + " " + std::to_string(browser) + (rest.empty() ? "" : " " + rest);
  }

  // Read when the engine is set up, so a derived fixture has to change it before that point in its
  // own SetUp.
  ScriptedBrowserEngine::Options options_;
  std::unique_ptr<ScriptedBrowserEngine> engine_;
  CefRefPtr<zav_comp::BrowserHandler> handler_;
  CefRefPtr<CefBrowser> browser_;
};

// Pairs an engine event with the name under which the delegate should record it, so that one loop
// can check all reports alike.
struct ReportCase {
  const char* name;  // what the delegate records
  std::function<void(cefstub::EngineEvents&, int view, const std::string& main)> raise;
};

TEST_F(BrowserHandlerTest, EveryReportReachesTheDelegateOnTheUiThread) {
  auto pixels = std::make_shared<cefstub::Pixels>();
  pixels->width = 4;
  pixels->height = 2;
  // 4 by 2 pixels at 4 bytes each make 32 bytes.
  pixels->bytes.assign(32, 7);
  const ReportCase cases[] = {
      {"paint", [&](auto& e, int v, auto&) { e.Painted(v, PET_VIEW, {CefRect(0, 0, 4, 2)}, pixels); }},
      {"popup-show", [](auto& e, int v, auto&) { e.PopupShown(v, true); }},
      {"popup-size", [](auto& e, int v, auto&) { e.PopupMoved(v, CefRect(-10, 5, 100, 50)); }},
      {"address", [](auto& e, int v, auto& m) { e.FrameNavigated(v, {m, "", "", "http://127.0.0.1/a"}); }},
      {"title", [](auto& e, int v, auto&) { e.TitleChanged(v, "A title"); }},
      {"loading", [](auto& e, int v, auto&) { e.LoadingStateChanged(v, true, false, false); }},
      {"load-start", [](auto& e, int v, auto& m) { e.LoadStarted(v, m); }},
      {"load-end", [](auto& e, int v, auto& m) { e.LoadFinished(v, m, 200); }},
      {"load-error", [](auto& e, int v, auto& m) { e.LoadFailed(v, m, ERR_CONNECTION_REFUSED, "refused", "http://x/"); }},
      {"render-terminated", [](auto& e, int v, auto&) { e.RendererGone(v, TS_PROCESS_CRASHED); }},
  };
  for (const ReportCase& report : cases) {
    report.raise(events(), view(), main());
    ASSERT_TRUE(page().WaitFor(report.name)) << report.name;
    // Loading the first page may have produced reports of the same name, so each one recorded so
    // far is checked and not just the latest.
    for (const Event& event : page().Named(report.name)) {
      EXPECT_EQ(event.thread, Thread::kUi) << report.name << " came on the " << ThreadName(event.thread) << " thread";
      EXPECT_TRUE(event.browser && event.browser->IsSame(browser_)) << report.name;
    }
  }
  EXPECT_EQ(page().Named("load-end").front().number, 200);
  EXPECT_EQ(page().Named("load-error").front().number, ERR_CONNECTION_REFUSED);
  // Only the position is recorded, and a negative coordinate has to come through unchanged.
  EXPECT_EQ(page().Named("popup-size").front().text, "-10,5");
  // This report was raised during SetUp, so the loop above does not cover it.
  EXPECT_EQ(page().Named("after-created").front().thread, Thread::kUi);
}

TEST_F(BrowserHandlerTest, QuestionsAreAnsweredOnTheLibraryThreadThatAsked) {
  // The delegate's answers are set before the questions are asked, because the engine's thread
  // gets them straight from the delegate.
  page().cancelNavigation = true;
  page().resourceAnswer = RV_CANCEL;

  EXPECT_EQ(engine_->AskNavigation(view(), main(), "http://127.0.0.1/next", true), std::optional<bool>(true));
  std::optional<cefstub::RequestAnswer> resource = engine_->AskResource(view(), main(), "http://127.0.0.1/a.js", RT_SCRIPT);
  ASSERT_TRUE(resource);
  EXPECT_TRUE(resource->cancel);

  // The two questions arrive on different library threads, navigation on the UI one and resources
  // on the IO one, and neither is moved to the application's UI thread.
  const Event browse = page().Named("before-browse").front();
  EXPECT_EQ(browse.thread, Thread::kLibraryUi);
  EXPECT_EQ(browse.number, 1) << "a redirect";
  const Event load = page().Named("resource").front();
  EXPECT_EQ(load.thread, Thread::kLibraryIo);
  EXPECT_EQ(load.number, RT_SCRIPT);
}

TEST_F(BrowserHandlerTest, PopupsAreAskedAndNeverOpened) {
  // Accepts just those addresses that contain "accept", so one of the two popups below is refused
  // and the other accepted.
  page().popupAnswer = [](const std::string& url) { return url.find("accept") != std::string::npos; };
  events().PopupRequested(view(), main(), "http://127.0.0.1/refuse", "", WOD_NEW_FOREGROUND_TAB, true);
  events().PopupRequested(view(), main(), "http://127.0.0.1/accept", "", WOD_NEW_POPUP, true);
  events().PopupRequested(view(), main(), "", "", WOD_NEW_POPUP, true);

  ASSERT_TRUE(page().WaitForCount("before-popup", 2));
  // The wait above returns at the second question. This round trip lets the library finish the
  // third request as well, so the count below would show a question about the empty address.
  OnLibraryUi();
  for (const Event& popup : page().Named("before-popup")) EXPECT_EQ(popup.thread, Thread::kLibraryUi);
  EXPECT_EQ(page().Named("before-popup").size(), 2u) << "an empty address is not asked about";
  const auto commands = engine_->Commands();
  // An accepted popup is loaded into the main frame of the existing browser, while a refused one
  // leads to no navigation.
  EXPECT_EQ(std::count(commands.begin(), commands.end(), Navigation("http://127.0.0.1/accept")), 1);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), Navigation("http://127.0.0.1/refuse")), 0);
  // The single create command is the one from SetUp, so no popup became a browser of its own.
  EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](auto& c) { return c.rfind("create", 0) == 0; }), 1);
  EXPECT_EQ(LiveBrowsers(), 1);
}

TEST_F(BrowserHandlerTest, WithoutDelegateTheLibraryDefaultsHold) {
  // The delegate is used on the UI thread, so it is detached there too. When this returns, no
  // report can be halfway through a call to it.
  ui_.RunAndWait([&] { handler_->SetDelegate(nullptr); });

  EXPECT_EQ(engine_->AskNavigation(view(), main(), "http://127.0.0.1/next", false), std::optional<bool>(false));
  std::optional<cefstub::RequestAnswer> resource = engine_->AskResource(view(), main(), "http://127.0.0.1/", RT_IMAGE);
  ASSERT_TRUE(resource);
  EXPECT_FALSE(resource->cancel);
  events().PopupRequested(view(), main(), "http://127.0.0.1/popup", "", WOD_NEW_POPUP, true);
  // With nobody to ask, the popup counts as accepted and its address is loaded in place.
  EXPECT_TRUE(engine_->WaitForCommand(Navigation("http://127.0.0.1/popup")));
  events().TitleChanged(view(), "unheard");
  // The order matters: first the library's thread handles the event and queues any report, then
  // the UI thread runs what was queued. Only after both does a missing title mean that it was not
  // delivered.
  OnLibraryUi();
  ui_.RunAndWait();
  EXPECT_TRUE(page().Named("title").empty());
}

TEST_F(BrowserHandlerTest, StorageUpTo20MiBIsGranted) {
  // 20 * 1024 * 1024 is 20971520, and the limit itself is still granted. One byte more is refused.
  EXPECT_EQ(engine_->AskQuota(view(), "http://127.0.0.1/", 20971520), std::optional<bool>(true));
  EXPECT_EQ(engine_->AskQuota(view(), "http://127.0.0.1/", 20971521), std::optional<bool>(false));
}

TEST_F(BrowserHandlerTest, ScriptDialogsAreSuppressedWithoutAskingTheControl) {
  for (cef_jsdialog_type_t type : {JSDIALOGTYPE_ALERT, JSDIALOGTYPE_CONFIRM, JSDIALOGTYPE_PROMPT}) {
    auto answer = engine_->AskDialog(view(), type, "hello");
    // Suppressing a dialog still means answering it, so an answer must arrive for each of the
    // three types.
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->first);
  }
}

TEST_F(BrowserHandlerTest, ContextMenusAreEmptiedWithoutAskingTheControl) {
  events().ContextMenuRequested(view(), main(), 10, 10, "", false);
  // Both threads are drained, library first, so that a report on its way to the delegate would be
  // recorded before the check.
  OnLibraryUi();
  ui_.RunAndWait();
  EXPECT_TRUE(page().Named("before-context-menu").empty());
}

TEST_F(BrowserHandlerTest, ExternalProtocolsGoToTheSystemOnlyWhenTheControlAllows) {
  events().ExternalProtocolRequested(view(), "mailto:someone@example.invalid");
  ASSERT_TRUE(page().WaitFor("protocol"));
  // The delegate records the question before the handler acts on the answer, so the library thread
  // has to finish before the launches are counted.
  OnLibraryUi();
  EXPECT_TRUE(platform::testing::ShellExecutions().empty());
  page().allowProtocol = true;
  events().ExternalProtocolRequested(view(), "mailto:other@example.invalid");
  ASSERT_TRUE(page().WaitForCount("protocol", 2));
  OnLibraryUi();
  ASSERT_EQ(platform::testing::ShellExecutions().size(), 1u);
  // The only launch is the second address, so the refused one was not kept and started later.
  EXPECT_EQ(platform::testing::ShellExecutions().front().file, L"mailto:other@example.invalid");
  EXPECT_EQ(page().Named("protocol").front().thread, Thread::kLibraryUi);
}

TEST_F(BrowserHandlerTest, SmallerFrameLeavesTheRestOfTheBufferAndLargerGrowsIt) {
  auto frame = [](int width, int height, uint8_t value) {
    auto pixels = std::make_shared<cefstub::Pixels>();
    pixels->width = width;
    pixels->height = height;
    // Four bytes per pixel, with the cast placed first so that the size is not computed in int.
    pixels->bytes.assign(static_cast<size_t>(width) * height * 4, value);
    return pixels;
  };
  // A report lets its buffer go only after the delegate has seen it: the next frame reuses the
  // buffer once the UI thread has moved on to a later task.
  auto uiMovedOn = [] {
    // Shared ownership keeps the promise alive until the task has finished with it, even if the
    // waiting side wakes and returns first.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    EXPECT_TRUE(ThreadRegistry::PostTask(kMainThreadId, [done] { done->set_value(); }));
    ran.wait();
  };
  events().Painted(view(), PET_VIEW, {}, frame(2, 2, 1));
  ASSERT_TRUE(page().WaitForCount("paint", 1));
  uiMovedOn();
  events().Painted(view(), PET_VIEW, {}, frame(1, 1, 2));
  ASSERT_TRUE(page().WaitForCount("paint", 2));
  uiMovedOn();
  events().Painted(view(), PET_VIEW, {}, frame(3, 2, 3));
  ASSERT_TRUE(page().WaitForCount("paint", 3));

  const auto paints = page().Named("paint");
  // The buffer is sized by the frame, not by the 4 by 2 view: 2 * 2 * 4 makes 16 bytes, followed
  // by one zero byte.
  EXPECT_EQ(paints[0].pixels, std::string(16, '\1') + '\0');
  // The 1 by 1 frame overwrites the first 4 bytes. The other 12 still hold the previous frame, so
  // whoever draws must go by the reported width and height.
  EXPECT_EQ(paints[1].pixels, std::string(4, '\2') + std::string(12, '\1') + '\0');
  // 3 * 2 * 4 is 24 bytes, more than the 16 available, so the buffer grows and nothing of the
  // older frames remains.
  EXPECT_EQ(paints[2].pixels, std::string(24, '\3') + '\0');
}

TEST_F(BrowserHandlerTest, ClosingTheMainBrowserGivesThePageBackToTheOneBefore) {
  CreateBrowser(handler_);
  ASSERT_TRUE(page().WaitForCount("after-created", 2));
  // Read only after the second creation has been reported, because before that the first browser
  // is still the main one.
  CefRefPtr<CefBrowser> second = handler_->GetMainBrowser();
  ASSERT_FALSE(second->IsSame(browser_));
  // The browser that loses its place is hidden, not closed, which is why two are still alive.
  EXPECT_TRUE(engine_->WaitForCommand(Command("hidden", view(), "1")));
  EXPECT_EQ(LiveBrowsers(), 2);

  second->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(page().WaitFor("before-close"));
  EXPECT_TRUE(handler_->GetMainBrowser()->IsSame(browser_));
  // The older browser is shown again and then reloaded when it takes the page back.
  EXPECT_TRUE(engine_->WaitForCommand(Command("hidden", view(), "0")));
  EXPECT_TRUE(engine_->WaitForCommand(Command("reload", view())));
  EXPECT_EQ(LiveBrowsers(), 1);
}

TEST_F(BrowserHandlerTest, ClosingAnOlderBrowserKeepsTheMainOne) {
  CreateBrowser(handler_);
  ASSERT_TRUE(page().WaitForCount("after-created", 2));
  CefRefPtr<CefBrowser> second = handler_->GetMainBrowser();

  browser_->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(page().WaitFor("before-close"));
  // The closed browser was not the main one, so the page does not change hands.
  EXPECT_TRUE(handler_->GetMainBrowser()->IsSame(second));
  // A zero timeout only looks at commands already received. A reload would mean that the handler
  // had treated this as the loss of its main browser.
  EXPECT_FALSE(engine_->WaitForCommand("reload", std::chrono::milliseconds(0)));
}

TEST_F(BrowserHandlerTest, ReportQueuedBeforeTheControlDiesIsDropped) {
  // The UI thread is held while the library posts a report; the control goes first.
  auto release = std::make_shared<std::promise<void>>();
  // A shared future can be copied, which lets the posted closure be copied too.
  std::shared_future<void> released = release->get_future().share();
  auto held = std::make_shared<std::promise<void>>();
  ASSERT_TRUE(ThreadRegistry::PostTask(kMainThreadId, [released, held] {
    held->set_value();
    released.wait();
  }));
  // Makes sure that the UI thread is really blocked before the event is raised. Otherwise the
  // report could be delivered straight away.
  held->get_future().wait();
  events().TitleChanged(view(), "too late");
  OnLibraryUi();  // the report is queued on the UI thread by now
  ASSERT_TRUE(ThreadRegistry::PostTask(kMainThreadId, [&] {
    handler_->SetDelegate(nullptr);
    delegates_.front().reset();
  }));
  release->set_value();
  ui_.RunAndWait();
  delegates_.front() = std::make_unique<RecordingDelegate>();  // for the teardown's bookkeeping
  SUCCEED() << "no call reached the destroyed delegate";
}

// Stops halfway through creation, so that tasks can be queued while the handler has no browser
// yet. The base SetUp is not called and browser_ stays null, so tests here use view_ and not
// view().
class PendingTasksTest : public BrowserHandlerTest {
 protected:
  void SetUp() override {
    // The engine holds the creation back until a test calls FinishCreate.
    options_.autoCreate = false;
    engine_ = std::make_unique<ScriptedBrowserEngine>(platform::testing::UseScriptedBrowserEngine(options_));
    ASSERT_TRUE(StartLibrary());
    handler_ = MakeHandler(4, 2);
    CreateBrowser(handler_);
    ASSERT_TRUE(engine_->WaitForCommand("create "));
    const std::string created = engine_->Commands().front();
    // The identifier follows the first space of the create command, and stoi stops at the first
    // character after the digits.
    view_ = std::stoi(created.substr(created.find(' ') + 1));
  }

  int view_ = 0;
};

TEST_F(PendingTasksTest, QueuedTasksRunOnceRightAfterTheBrowserIsCreated) {
  // Written and read on the UI thread alone, so it needs no lock.
  std::vector<std::string> ran;  // UI thread
  std::function<void()> takeBack;
  ui_.RunAndWait([&] {
    // The count shows the order: "first 1" means that the delegate had already been told of the
    // browser when the task ran.
    handler_->RunAfterCreated([&] { ran.push_back("first " + std::to_string(page().Named("after-created").size())); });
    // The returned function withdraws the task again. It is called below, before the browser
    // exists, so this text must not appear.
    takeBack = handler_->RunAfterCreated([&] { ran.push_back("taken back"); });
    handler_->RunAfterCreated([&] { ran.push_back("second"); });
    takeBack();
  });

  engine_->FinishCreate(view_);
  ASSERT_TRUE(page().WaitFor("after-created"));
  ui_.RunAndWait([&] {
    // Sorted because the test does not depend on the order in which queued tasks run.
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"first 1", "second"}));
    takeBack();  // after the run: changes nothing
    // A browser already exists at this point, yet the task must not run for it.
    handler_->RunAfterCreated([&] { ran.push_back("next browser"); });
  });
  // One more round trip gives a wrongly scheduled task the chance to run, so a count that stays at
  // 2 shows that it is still waiting.
  ui_.RunAndWait();
  ui_.RunAndWait([&] { EXPECT_EQ(ran.size(), 2u) << "waits for the next browser"; });
}

}  // namespace
}  // namespace browsertest
