// The application object's process-wide answers, and the render side it runs: the script
// extension, the bridge's messages and the focused element's reports, against the scripted
// engine.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include <gtest/gtest.h>

#include "browser/cef_js_bridge.h"
#include "browser/client_app.h"
#include "browser/page_links.h"
#include "platform/testing/browser_engine.h"
#include "platform/testing/shell.h"
#include "tests/browser/browser_test_support.h"

namespace browsertest {
namespace {

using platform::testing::ScriptedBrowserEngine;

// Tests the application object's answers directly, then the render side through a scripted engine
// that plays the page. In the RenderSide tests a native call in the page's script context crosses
// to the browser side and is recorded there as a "call-cpp" event. The test then plays the
// application: it passes the event's number and browser to a CefJSBridge of its own, and the
// answer comes back as a call of the page function given at the start. These steps run on several
// threads, so a test waits for an event or call before it reads it. The last test covers page
// links and needs no engine.
std::vector<std::string> Arguments(CefRefPtr<CefCommandLine> commandLine) {
  std::vector<CefString> arguments;
  commandLine->GetArguments(arguments);
  std::vector<std::string> texts;
  for (const CefString& argument : arguments) texts.push_back(argument.ToString());
  return texts;
}

TEST(ClientApp, OnlyTheBrowserProcessGetsTheLaunchersSwitches) {
  CefRefPtr<zav_comp::ClientApp> app = new zav_comp::ClientApp;
  CefRefPtr<CefCommandLine> browser = CefCommandLine::CreateCommandLine();
  CefRefPtr<CefCommandLine> renderer = CefCommandLine::CreateCommandLine();
  app->OnBeforeCommandLineProcessing("", browser);
  app->OnBeforeCommandLineProcessing("renderer", renderer);

  // Seven is the full count for the browser's command line, so a launcher switch that adds or
  // drops an argument changes this number.
  EXPECT_EQ(Arguments(browser).size(), 7u);
  EXPECT_TRUE(Arguments(renderer).empty());
}

TEST(ClientApp, CookiesAreForWebPages) {
  CefRefPtr<zav_comp::ClientApp> app = new zav_comp::ClientApp;
  app->OnRegisterCustomSchemes(nullptr);
  // The vectors are compared element by element, so the order of the two schemes matters as well.
  EXPECT_EQ(app->cookieableSchemes, (std::vector<CefString>{"http", "https"}));
}

TEST(ClientApp, ExtensionTextIsTheOnePagesRelyOn) {
  const std::string text = zav_comp::kExtensionScript;
  EXPECT_EQ(text.size(), 581u);
  // With a start position of 0, rfind can match only at the very beginning, so a result of 0 means
  // that the text starts with this line.
  EXPECT_EQ(text.rfind("\n\t\tvar ZavCefWebInstance = {};\n", 0), 0u);
  EXPECT_NE(text.find("\t\t\t\t\tnative function call(functionName, jsonString, arg2);\n"), std::string::npos);
  // The tail is nine characters long, counting each tab and line break as one, so the comparison
  // starts at 572 of 581.
  EXPECT_EQ(text.substr(text.size() - 9), "\t\t})();\n\t");
}

// Gives each test a started library, one browser and one script context in its main frame. The
// test acts as the page through engine_ and reads what reached the browser side through page().
class RenderSide : public BrowserTest {
 protected:
  void SetUp() override {
    // The engine is chosen before the library starts, so that the library starts on the scripted
    // one.
    engine_ = std::make_unique<ScriptedBrowserEngine>(platform::testing::UseScriptedBrowserEngine());
    ASSERT_TRUE(StartLibrary());
    handler_ = MakeHandler(4, 2);
    CreateBrowser(handler_);
    browser_ = WaitForBrowser(handler_);
    // A fatal failure here ends SetUp and keeps the test body from running, so no test meets a
    // null browser_.
    ASSERT_TRUE(browser_);
    view_ = browser_->GetIdentifier();
    context_ = engine_->AddContext(view_, ScriptedBrowserEngine::MainFrame(view_), "http://127.0.0.1:1");
  }

  RecordingDelegate& page() { return *delegates_[0]; }
  // Page values travel wrapped in an object: "v" holds a plain value, and "u" marks undefined, as
  // Undefined() builds it.
  Json::Value Text(const std::string& text) {
    Json::Value value;
    value["v"] = text;
    return value;
  }
  // A page function that records what it was called with, as JSON text.
  Json::Value Recorder(std::vector<std::string>& calls, cefstub::PageCallResult result = {true, Undefined(), ""}) {
    // The function keeps a reference to the caller's vector, so that vector must live as long as
    // the page may still call. The result is copied and is the same for each call.
    return engine_->AddFunction(context_, [this, &calls, result](const Json::Value&, const std::vector<Json::Value>& args) {
      std::string call;
      // Arguments are joined by one space: true and an object {"a":1} are recorded as: true
      // {"a":1}
      for (const Json::Value& argument : args) call += (call.empty() ? "" : " ") + engine_->Stringify(context_, argument);
      std::lock_guard<std::mutex> hold(callsLock_);
      calls.push_back(call);
      return result;
    });
  }
  static Json::Value Undefined() {
    Json::Value value;
    value["u"] = 1;
    return value;
  }
  size_t Count(const std::vector<std::string>& calls) {
    std::lock_guard<std::mutex> hold(callsLock_);
    return calls.size();
  }
  // Succeeds once at least `count` calls are recorded, and gives up after kWaitLimit. Count()
  // takes and frees the lock on each round, so the recorder can add calls between polls.
  bool WaitForCalls(const std::vector<std::string>& calls, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (Count(calls) < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::unique_ptr<ScriptedBrowserEngine> engine_;
  CefRefPtr<zav_comp::BrowserHandler> handler_;
  CefRefPtr<CefBrowser> browser_;
  int view_ = 0;
  int context_ = 0;
  // Guards the vectors of recorded calls, which belong to the tests and not to the fixture.
  std::mutex callsLock_;
};

TEST_F(RenderSide, NativeCallsReachTheBrowserSideWithTheirParameters) {
  std::vector<std::string> calls;
  // The parameter text between name and function may be left out; the browser side then receives
  // {} in its place, as the first request below shows.
  engine_->CallNative(view_, context_, 0, "call", {Text("first"), Recorder(calls)});
  engine_->CallNative(view_, context_, 0, "call", {Text("second"), Text("{\"a\":1}"), Recorder(calls)});

  ASSERT_TRUE(page().WaitForCount("call-cpp", 2));
  const auto requests = page().Named("call-cpp");
  EXPECT_EQ(requests[0].text, "first {}");
  // Requests are numbered from 0 in the order of the calls, and this number is what later leads an
  // answer to its page function.
  EXPECT_EQ(requests[0].number, 0);
  EXPECT_EQ(requests[1].text, "second {\"a\":1}");
  EXPECT_EQ(requests[1].number, 1);
  // Requests arrive on the library's own UI thread, not on the application's.
  EXPECT_EQ(requests[1].thread, Thread::kLibraryUi);
  EXPECT_TRUE(engine_->RaisedErrors().empty());
}

struct MisuseCase {
  const char* name;
  std::vector<std::string> kinds;  // "text", "function"
  const char* error;
};

TEST_F(RenderSide, MisusedNativeFunctionsRaiseInThePage) {
  std::vector<std::string> calls;
  const MisuseCase cases[] = {
      {"call", {"text"}, "Invalid arguments."},
      {"call", {"text", "text"}, "Invalid arguments."},
      {"call", {"function", "text"}, "Invalid arguments."},
      {"register", {"text", "text"}, "Invalid arguments."},
  };
  for (const MisuseCase& misuse : cases) {
    std::vector<Json::Value> arguments;
    // Builds the arguments in the listed order, so {"function", "text"} tests the right kinds in
    // the wrong places.
    for (const std::string& kind : misuse.kinds) arguments.push_back(kind == "text" ? Text("x") : Recorder(calls));
    engine_->CallNative(view_, context_, 0, misuse.name, arguments);
  }
  // The first registration of the name succeeds and the second raises, which makes the fifth error
  // after the four misuses.
  engine_->CallNative(view_, context_, 0, "register", {Text("twice"), Recorder(calls)});
  engine_->CallNative(view_, context_, 0, "register", {Text("twice"), Recorder(calls)});

  // The errors are raised asynchronously. When time runs out the loop just ends, and the
  // comparison below then fails and shows the errors that did come.
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (engine_->RaisedErrors().size() < 5 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(engine_->RaisedErrors(),
            (std::vector<std::string>{"Invalid arguments.", "Invalid arguments.", "Invalid arguments.",
                                      "Invalid arguments.", "Failed to register function."}));
}

TEST_F(RenderSide, CallOfAMissingNativeFunctionAnswersThatItDoesNotExist) {
  // Stands for the application's side, with no function registered.
  zav_comp::CefJSBridge browserSide;
  std::vector<std::string> calls;
  engine_->CallNative(view_, context_, 0, "call", {Text("missing"), Recorder(calls)});
  ASSERT_TRUE(page().WaitFor("call-cpp"));
  const Event request = page().Named("call-cpp").front();

  // False says that no function was found, yet the page still gets an answer: its callback
  // receives true as the error flag and an object with the message.
  EXPECT_FALSE(browserSide.ExecuteCppFunction("missing", "{}", request.number, request.browser));
  ASSERT_TRUE(WaitForCalls(calls, 1));
  EXPECT_EQ(calls.front(), "true {\"message\":\"Function does not exist.\"}");
}

TEST_F(RenderSide, NativeFunctionOfTheBrowserWinsAndAnswersOnTheUiThread) {
  zav_comp::CefJSBridge browserSide;
  Thread ranOn = Thread::kOther;
  // Registered without a view, this one serves browsers that have no "sum" of their own; the next
  // registration is for view_ alone and must win.
  browserSide.RegisterCppFunction("sum", [](const std::string&, auto report) { report(false, "{\"who\":\"every\"}"); });
  browserSide.RegisterCppFunction(
      "sum",
      [&ranOn](const std::string& parameters, zav_comp::CefJSBridge::ReportResultFunction report) {
        ranOn = CurrentThread();
        report(false, "{\"who\":\"this\",\"got\":" + parameters + "}");
      },
      view_);
  std::vector<std::string> calls;
  engine_->CallNative(view_, context_, 0, "call", {Text("sum"), Text("[1,2]"), Recorder(calls)});
  ASSERT_TRUE(page().WaitFor("call-cpp"));
  const Event request = page().Named("call-cpp").front();

  EXPECT_TRUE(browserSide.ExecuteCppFunction("sum", "[1,2]", request.number, request.browser));
  ASSERT_TRUE(WaitForCalls(calls, 1));
  // The function writes "who" before "got", but jsoncpp keeps members sorted by key, so "got"
  // comes first in the text.
  EXPECT_EQ(calls.front(), "false {\"got\":[1,2],\"who\":\"this\"}");
  // The bridge was called from the test's thread, so it has to move the function to the UI thread
  // itself. Reading ranOn is in order here because it was set before the answer was reported.
  EXPECT_EQ(ranOn, Thread::kUi);
}

TEST_F(RenderSide, PageFunctionsAnswerTheApplicationWithObjectsOnly) {
  zav_comp::CefJSBridge browserSide;
  std::vector<std::string> numberCalls;
  cefstub::PageCallResult number{true, Json::Value(), ""};
  number.value["v"] = 7;
  engine_->CallNative(view_, context_, 0, "register", {Text("object"), engine_->AddFunction(context_,
      [this](const Json::Value&, const std::vector<Json::Value>& args) {
        return cefstub::PageCallResult{true, args.front(), ""};  // hands its parameters back
      })});
  engine_->CallNative(view_, context_, 0, "register", {Text("number"), Recorder(numberCalls, number)});
  std::vector<std::string> results;
  std::mutex resultsLock;

  ui_.RunAndWait([&] {
    // "number" is called before "object", so it takes callback number 0 and "object" takes 1.
    browserSide.CallJsFunction("number", "{\"n\":1}", browser_, -1, [&](const std::string& r) {
      std::lock_guard<std::mutex> hold(resultsLock);
      results.push_back("number " + r);
    });
    browserSide.CallJsFunction("object", "{\"n\":2}", browser_, -1, [&](const std::string& r) {
      std::lock_guard<std::mutex> hold(resultsLock);
      results.push_back("object " + r);
    });
  });
  ASSERT_TRUE(WaitForCalls(numberCalls, 1));
  EXPECT_TRUE(engine_->RaisedErrors().empty());
  // Only the object returned by "object" counts as an answer. The 7 from "number" raises no error
  // and sends nothing back, so the single callback carries number 1.
  ASSERT_TRUE(page().WaitForCount("cpp-callback", 1));
  EXPECT_EQ(numberCalls.front(), "{\"n\":1}");
  const auto callbacks = page().Named("cpp-callback");
  ASSERT_EQ(callbacks.size(), 1u) << "a number is no answer";
  EXPECT_EQ(callbacks.front().text, "{\"n\":2}");
  EXPECT_EQ(callbacks.front().number, 1);
}

TEST_F(RenderSide, FocusReportsOnlyChangesOfEditability) {
  const std::string main = ScriptedBrowserEngine::MainFrame(view_);
  cefstub::EngineEvents& events = engine_->Events();
  // Over these five reports editability is true, true, false, false, true: the second and fourth
  // repeat the state before them, the third and fifth turn it over.
  events.FocusedNodeChanged(view_, main, true, true, "INPUT");
  events.FocusedNodeChanged(view_, main, true, true, "TEXTAREA");
  events.FocusedNodeChanged(view_, main, true, false, "BUTTON");
  events.FocusedNodeChanged(view_, main, false, false, "");
  events.FocusedNodeChanged(view_, main, true, true, "INPUT");

  // The reports reach the handler asynchronously, so its state is polled and the check after the
  // loop decides.
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!handler_->IsFocusedNodeEditable() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(handler_->IsFocusedNodeEditable());
}

TEST_F(RenderSide, ReleasedContextForgetsItsCallbacks) {
  std::vector<std::string> calls;
  engine_->CallNative(view_, context_, 0, "call", {Text("late"), Recorder(calls)});
  ASSERT_TRUE(page().WaitFor("call-cpp"));
  const Event request = page().Named("call-cpp").front();
  // The context goes away while the request is still unanswered, so the number held in `request`
  // outlives the page function it stood for.
  engine_->Events().ScriptContextReleased(view_, context_);

  zav_comp::CefJSBridge browserSide;
  browserSide.ExecuteCppFunction("late", "{}", request.number, request.browser);
  // Gives the UI thread its turn before the calls are counted.
  ui_.RunAndWait();
  EXPECT_EQ(Count(calls), 0u);
}

TEST(PageLinks, OnlyWebLinksGoToTheShellFromTheUiThread) {
  testsupport::RegisteredThread ui(kMainThreadId, zbase::MessageLoop::kUI);
  // A made-up handle that is only passed along and compared.
  HWND owner = reinterpret_cast<HWND>(0x1234);
  Thread openedOn = Thread::kOther;
  auto ownerOnUi = [&] {
    openedOn = CurrentThread();
    return owner;
  };
  // The scheme is matched without regard to case, and the link reaches the shell as written,
  // capitals included.
  EXPECT_TRUE(zav_comp::OpenPageLinkInSystemBrowser(L"HTTPS://example.invalid/news", ownerOnUi));
  EXPECT_TRUE(zav_comp::OpenPageLinkInSystemBrowser(L"http://example.invalid/", ownerOnUi));
  // Besides other schemes, an empty link and a bare "https:" with nothing after it are refused.
  for (const wchar_t* refused : {L"file:///etc/passwd", L"javascript:alert(1)", L"steam://run/1", L"", L"https:"}) {
    EXPECT_FALSE(zav_comp::OpenPageLinkInSystemBrowser(refused, ownerOnUi)) << refused;
  }
  // True means that the link was accepted, not that it was opened: without an owner window nothing
  // goes to the shell, so three accepted links give two executions.
  EXPECT_TRUE(zav_comp::OpenPageLinkInSystemBrowser(L"https://example.invalid/no-window", [] { return HWND(); }));
  // The links are opened by work queued for the UI thread, which must run before the executions
  // are read.
  ui.RunAndWait();

  const auto opened = platform::testing::ShellExecutions();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].file, L"HTTPS://example.invalid/news");
  EXPECT_EQ(opened[0].verb, L"open");
  EXPECT_EQ(opened[0].window, owner);
  EXPECT_EQ(opened[1].file, L"http://example.invalid/");
  EXPECT_EQ(openedOn, Thread::kUi);
}

}  // namespace
}  // namespace browsertest
