// The browser controls in a window against the scripted engine: the off-screen control shows
// the page's frames in the window's presented surface and hands the user's mouse, keys and
// wheel to the page, the cursor follows the page; the windowed control keeps its child window
// on its place; both carry the script bridge both ways, also while the control goes.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "browser/cef_manager.h"
#include "platform/testing/browser_engine.h"
#include "platform/testing/cursor.h"
#include "tests/browser/control_window.h"

namespace browsertest {
namespace {

using platform::testing::ScriptedBrowserEngine;

// Colours are 0xAARRGGBB with full alpha: 0xFF0000FF has only the blue byte set, 0xFFFFFF00 has
// red and green, which make yellow. Shown() is compared with them bit for bit.
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kYellow = 0xFFFFFF00;

// A page's string argument as CallNative takes it, with the text under the key "v". Page functions
// are not built here; they come from AddFunction as values of their own.
Json::Value Text(const std::string& text) {
  Json::Value value;
  value["v"] = text;
  return value;
}

// Tests read the engine's log of text commands, in which a browser appears by its number. So a
// test first opens a control, then sets view_, and only then asks for commands or plays events of
// that view.
class ScriptedControlTest : public ControlWindowTest {
 protected:
  void SetUp() override {
    // The engine is chosen before the library starts, because StartLibrary runs over the engine in
    // place at that moment.
    engine_ = std::make_unique<ScriptedBrowserEngine>(platform::testing::UseScriptedBrowserEngine());
    ASSERT_TRUE(StartLibrary());
  }
  // Ends only once the browser exists, so it cannot be used while creations are held: the test
  // would wait for a browser that nobody finishes. Those tests open the control themselves and
  // read the number from the create command.
  void OpenOffscreen() {
    Open(new zav_comp::CefControl());
    browser_ = WaitForControlBrowser();
    ASSERT_TRUE(browser_);
    view_ = browser_->GetIdentifier();
  }
  // The library again, over an engine that creates a browser only when the test says so.
  bool RestartWithCreationsHeld() {
    // The order matters: the library that SetUp started ends first, then the new engine is put in
    // place and the library starts over it. shutDown_ goes back to false because a library is
    // running again.
    engine_.reset();
    ShutDown();
    shutDown_ = false;
    // Only the last of the three options is on, the one that holds each creation until the test
    // calls FinishCreate.
    engine_ = std::make_unique<ScriptedBrowserEngine>(
        platform::testing::UseScriptedBrowserEngine(ScriptedBrowserEngine::Options{false, false, true}));
    return StartLibrary();
  }
  std::string View() const { return std::to_string(view_); }
  bool Sent(const std::string& prefix) { return engine_->WaitForCommand(prefix + " " + View()); }
  // The last command of that kind.
  std::string Last(const std::string& prefix) {
    // Each later match overwrites the earlier one, so the newest remains. An empty result means
    // that no such command was sent to this view, which the hidden control's test relies on.
    std::string found;
    for (const std::string& command : engine_->Commands()) {
      if (command.rfind(prefix + " " + View(), 0) == 0) found = command;
    }
    return found;
  }
  // Compares whole commands and searches the log from its start, so a command sent before this
  // call counts too. A second, identical command therefore cannot be waited for this way; the
  // wheel test counts commands instead.
  bool WaitForCommand(const std::string& command, std::chrono::milliseconds limit = kWaitLimit) {
    return Until([&] {
      for (const std::string& seen : engine_->Commands()) {
        if (seen == command) return true;
      }
      return false;
    }, limit);
  }

  // Every command, one a line, for a failure's message.
  std::string All() {
    std::string all;
    for (const std::string& command : engine_->Commands()) all += "\n" + command;
    return all;
  }
  // A page function that records how it was called.
  Json::Value Recorder(int context, std::vector<std::string>& calls) {
    // Joins the arguments as JSON text with one space between them: a call with false and
    // {"echo":{}} is recorded as "false {"echo":{}}". The function keeps a reference to `calls`,
    // so that vector must outlive every call the page can still make.
    return engine_->AddFunction(context, [this, context, &calls](const Json::Value&, const std::vector<Json::Value>& args) {
      std::string call;
      for (const Json::Value& argument : args) call += (call.empty() ? "" : " ") + engine_->Stringify(context, argument);
      std::lock_guard<std::mutex> hold(callsLock_);
      calls.push_back(call);
      return cefstub::PageCallResult{true, Json::Value(), ""};
    });
  }
  // Copies under the lock that Recorder's function takes when it appends, so a test can look at
  // the list while the page is still answering.
  std::vector<std::string> Calls(const std::vector<std::string>& calls) {
    std::lock_guard<std::mutex> hold(callsLock_);
    return calls;
  }

  std::unique_ptr<ScriptedBrowserEngine> engine_;
  CefRefPtr<CefBrowser> browser_;
  // The browser's number as the commands spell it; 0 until a test has opened a control.
  int view_ = 0;
  // Guards each vector handed to Recorder, which the page function fills while the test thread
  // reads it through Calls.
  std::mutex callsLock_;
};

TEST_F(ScriptedControlTest, ThePagesFramesShowWhereTheControlIsAndTheViewTakesItsSize) {
  OpenOffscreen();
  // The size may reach the engine with the creation itself or in a later resize. The newest resize
  // counts if there is one, otherwise the create command.
  ASSERT_TRUE(Until([&] {
    const std::string size = Last("resize").empty() ? Last("create") : Last("resize");
    return size.find(" 200x100") != std::string::npos;
  })) << "the library learns the control's size" << All();
  // A blue frame whose first 10 rows are yellow. The stripe gives the picture a top: turned upside
  // down, row 5 would be blue and the check on it would fail.
  engine_->Events().Painted(view_, PET_VIEW, {{0, 0, 200, 100}}, Frame(200, 100, kBlue, kYellow, 10));

  ASSERT_TRUE(Until([&] { return Shown(kPlace.left + 100, kPlace.top + 50) == kBlue; }))
      << std::hex << Shown(kPlace.left + 100, kPlace.top + 50);
  EXPECT_EQ(Shown(kPlace.left + 100, kPlace.top + 5), kYellow) << "rows top-down";
  // The control is 200 by 100, so 199,99 is its last pixel. The two checks below take the first
  // column to its left and row 100, the first one beneath it.
  EXPECT_EQ(Shown(kPlace.left + 199, kPlace.top + 99), kBlue);
  EXPECT_NE(Shown(kPlace.left - 1, kPlace.top + 50), kBlue) << "nothing outside the control";
  EXPECT_NE(Shown(kPlace.left + 100, kPlace.top + 100), kBlue);
}

TEST_F(ScriptedControlTest, TheUsersMouseKeysAndWheelReachThePageInItsOwnCoordinates) {
  OpenOffscreen();
  platform::testing::Click(OnPage(30, 40));
  // After the view come the position, the modifier flags, the button, the direction and the click
  // count. The press carries CEF's flag for a held left button, 16; at the release the button is
  // up, so the flags are 0.
  ASSERT_TRUE(WaitForCommand("mouse-click " + View() + " 30,40 16 left down 1")) << All();
  ASSERT_TRUE(WaitForCommand("mouse-click " + View() + " 30,40 0 left up 1"));
  platform::testing::Click(OnPage(50, 60), VK_RBUTTON);
  EXPECT_TRUE(WaitForCommand("mouse-click " + View() + " 50,60 0 right up 1")) << "the right release in page coordinates";

  // The click gave the control the focus, so the keys go to the page.
  platform::testing::TypeText(L"h");
  // The first number is CEF's key event type: 3 is a character, 0 a raw key down, 2 a key up. The
  // second is the code: 104 is the character 'h', and 8 below is VK_BACK.
  ASSERT_TRUE(WaitForCommand("key " + View() + " 3 104 0")) << All();
  platform::testing::TypeKey(VK_BACK);
  EXPECT_TRUE(WaitForCommand("key " + View() + " 0 8 0")) << All();
  EXPECT_TRUE(WaitForCommand("key " + View() + " 2 8 0")) << All();

  // The wheel goes to whatever lies under the pointer, so the pointer is placed first. The command
  // then carries that position, 70,20, and the turn as 0 across and -120 down.
  platform::testing::MoveMouse(OnPage(70, 20));
  platform::testing::TurnWheel(-120);
  EXPECT_TRUE(WaitForCommand("wheel " + View() + " 70,20 0 0,-120"));
  // Outside the control the wheel is the window's.
  platform::testing::MoveMouse(POINT{kWindow.left + 300, kWindow.top + 200});
  platform::testing::TurnWheel(-120);
  // A command that must not come cannot be waited for. The messages are worked off first, so that
  // a wheel wrongly sent to the page would already be in the log when it is counted.
  Pump();
  platform::testing::PumpMessages();
  int wheels = 0;
  for (const std::string& command : engine_->Commands()) wheels += command.rfind("wheel ", 0) == 0;
  EXPECT_EQ(wheels, 1);
}

TEST_F(ScriptedControlTest, TheCursorFollowsThePageOnlyOverTheControl) {
  OpenOffscreen();
  engine_->Events().CursorChanged(view_, CT_HAND);
  // Lets the library's UI thread and then the window's finish with the change, so that the mouse
  // move below meets a control that already knows the page's cursor.
  OnLibraryUi();
  Pump();
  // Clears what earlier moves left behind, so that "hand" can only come from the move that
  // follows.
  platform::testing::ResetCursor();
  platform::testing::MoveMouse(OnPage(10, 10));
  Pump();
  EXPECT_EQ(platform::testing::CurrentCursorName(), L"hand");
  platform::testing::MoveMouse(POINT{kWindow.left + 300, kWindow.top + 200});
  Pump();
  EXPECT_EQ(platform::testing::CurrentCursorName(), L"arrow");
}

TEST_F(ScriptedControlTest, AHiddenControlHidesItsPageAndTakesNoInput) {
  OpenOffscreen();
  ui_.RunAndWait([&] { control_->SetVisibleAnimated(false); });
  EXPECT_TRUE(WaitForCommand("hidden " + View() + " 1"));
  // Clicks where the page was before it was hidden. Last() then has to be empty: not even a press
  // may have reached the view.
  platform::testing::Click(OnPage(30, 40));
  Pump();
  EXPECT_EQ(Last("mouse-click"), "");
  ui_.RunAndWait([&] { control_->SetVisibleAnimated(true); });
  EXPECT_TRUE(WaitForCommand("hidden " + View() + " 0"));
}

// The main window hides its web view before the browser exists and shows it once the first
// load ended: the page must learn it was hidden, or showing it asks for no fresh frame.
TEST_F(ScriptedControlTest, AControlHiddenBeforeItsBrowserExistsHidesThePageOnceItDoes) {
  ASSERT_TRUE(RestartWithCreationsHeld());
  auto* control = Open(new zav_comp::CefControl());
  ui_.RunAndWait([&] { control->SetVisibleAnimated(false); });
  ASSERT_TRUE(engine_->WaitForCommand("create "));
  // The number has to come from the log, as there is no browser object to ask yet. The new
  // engine's first command is the creation; 7 characters skip "create ", and stoi stops at the
  // space before the size, so "create 5 200x100" gives 5.
  view_ = std::stoi(engine_->Commands().front().substr(7));
  engine_->FinishCreate(view_);
  browser_ = WaitForControlBrowser();
  ASSERT_TRUE(browser_);
  EXPECT_TRUE(WaitForCommand("hidden " + View() + " 1")) << All();
  ui_.RunAndWait([&] { control->SetVisibleAnimated(true); });
  EXPECT_TRUE(WaitForCommand("hidden " + View() + " 0")) << All();
}

TEST_F(ScriptedControlTest, TheLastNavigationBeforeTheBrowserExistsIsTheOneLoaded) {
  ASSERT_TRUE(RestartWithCreationsHeld());
  auto* control = Open(new zav_comp::CefControl());
  // Both calls run in one task while the creation is held, so the second address has to replace
  // the first rather than queue behind it.
  ui_.RunAndWait([&] {
    control->Navigate("http://127.0.0.1:1/first");
    control->Navigate("http://127.0.0.1:1/second");
  });
  ASSERT_TRUE(engine_->WaitForCommand("create "));
  const std::string create = engine_->Commands().front();
  view_ = std::stoi(create.substr(7));
  engine_->FinishCreate(view_);
  ASSERT_TRUE(WaitForCommand("navigate " + View() + " main-" + View() + " http://127.0.0.1:1/second"));
  std::vector<std::string> navigations;
  for (const std::string& command : engine_->Commands()) {
    // The address is the last word of a navigate command, so everything after the final space is
    // kept. The list must hold the second address alone; waiting for that command would not show
    // whether the first was loaded as well.
    if (command.rfind("navigate ", 0) == 0) navigations.push_back(command.substr(command.rfind(' ') + 1));
  }
  EXPECT_EQ(navigations, (std::vector<std::string>{"http://127.0.0.1:1/second"}));
}

TEST_F(ScriptedControlTest, TheMainAddressChangesOnlyWhenMoreThanTheFragmentChanges) {
  OpenOffscreen();
  std::vector<std::string> changes;
  std::vector<int> loads;
  // The callbacks write to this test's vectors on the UI thread without a lock. That is why the
  // vectors are read inside RunAndWait below, too.
  ui_.RunAndWait([&] {
    control_->AttachMainUrlChange([&](const CefString& old, const CefString& now) {
      changes.push_back(old.ToString() + " > " + now.ToString());
    });
    control_->AttachLoadEnd([&](int status) { loads.push_back(status); });
  });
  engine_->PlayLoad(view_, "http://127.0.0.1:1/a#one", 200, "A");
  engine_->PlayLoad(view_, "http://127.0.0.1:1/a#two", 200, "A");
  engine_->PlayLoad(view_, "http://127.0.0.1:1/b", 404, "B");
  ASSERT_TRUE(Until([&] {
    size_t count = 0;
    ui_.RunAndWait([&] { count = loads.size(); });
    return count == 3;
  }));
  ui_.RunAndWait([&] {
    // The first load goes from no address to a#one. The second changes only the fragment and is
    // not reported, yet the control remembers it: the third change names a#two as the old address.
    // The load end comes for all three, whatever the status.
    EXPECT_EQ(changes, (std::vector<std::string>{" > http://127.0.0.1:1/a#one",
                                                 "http://127.0.0.1:1/a#two > http://127.0.0.1:1/b"}));
    EXPECT_EQ(loads, (std::vector<int>{200, 200, 404}));
    EXPECT_EQ(control_->Url().ToString(), "http://127.0.0.1:1/b");
  });
  // The cut is at the first '#', so a fragment that holds another '#' goes as a whole, and an
  // address without one stays as it is.
  EXPECT_EQ(zav_comp::UrlWithoutFragment("a#b#c").ToString(), "a");
  EXPECT_EQ(zav_comp::UrlWithoutFragment("").ToString(), "");
}

TEST_F(ScriptedControlTest, PagesAndTheApplicationCallEachOtherThroughTheControlsBridge) {
  OpenOffscreen();
  const int context = engine_->AddContext(view_, ScriptedBrowserEngine::MainFrame(view_), "http://127.0.0.1:1");
  std::vector<std::string> seen;
  // The first argument of report says whether the call failed; it reaches the page's callback as
  // its first argument, with the JSON text parsed into the second.
  ui_.RunAndWait([&] {
    control_->Bridge()->RegisterCppFunction("echo", [&seen](const std::string& parameters, auto report) {
      seen.push_back(parameters);
      report(false, "{\"echo\":" + parameters + "}");
    });
    control_->Bridge()->RegisterCppFunction("fail", [](const std::string&, auto report) {
      report(true, "{\"message\":\"no\"}");
    });
  });
  std::vector<std::string> answers;
  engine_->CallNative(view_, context, 0, "call", {Text("echo"), Text("{\"n\":1.5,\"s\":\"ไทย\",\"b\":true,\"a\":[1]}"),
                                                 Recorder(context, answers)});
  // A call without parameters is allowed: the function then gets "{}", which is why its answer is
  // {"echo":{}}.
  engine_->CallNative(view_, context, 0, "call", {Text("echo"), Recorder(context, answers)});
  engine_->CallNative(view_, context, 0, "call", {Text("fail"), Recorder(context, answers)});
  engine_->CallNative(view_, context, 0, "call", {Text("missing"), Recorder(context, answers)});
  ASSERT_TRUE(Until([&] { return Calls(answers).size() == 4; }));
  // A missing function is answered at once, the others from the UI thread.
  std::vector<std::string> got = Calls(answers);
  // The order of the answers is not fixed, so they are sorted before the comparison.
  std::sort(got.begin(), got.end());
  // The answer was parsed and written again on its way to the recorder, so its keys are in
  // alphabetical order and the Thai letters are escaped. The native function got the page's text
  // unchanged, as the check on `seen` shows.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "false {\"echo\":{\"a\":[1],\"b\":true,\"n\":1.5,\"s\":\"\\u0e44\\u0e17\\u0e22\"}}",
                     "false {\"echo\":{}}",
                     "true {\"message\":\"Function does not exist.\"}",
                     "true {\"message\":\"no\"}",
                 }));
  ui_.RunAndWait([&] { EXPECT_EQ(seen.front(), "{\"n\":1.5,\"s\":\"ไทย\",\"b\":true,\"a\":[1]}"); });

  // The other way: the application calls a function the page registered.
  engine_->CallNative(view_, context, 0, "register",
                      {Text("back"), engine_->AddFunction(context, [](const Json::Value&, const std::vector<Json::Value>& args) {
                         return cefstub::PageCallResult{true, args.front(), ""};  // hands its parameters back
                       })});
  std::string result;
  ui_.RunAndWait([&] {
    control_->Bridge()->CallJsFunction("back", "{\"n\":21}", browser_, -1, [&result](const std::string& text) {
      result = text;
    });
  });
  // The answer comes later and is written by a callback, so `result` is polled through the UI
  // thread. Empty means not answered yet.
  ASSERT_TRUE(Until([&] {
    std::string now;
    ui_.RunAndWait([&] { now = result; });
    return !now.empty();
  }));
  EXPECT_EQ(result, "{\"n\":21}");
}

// Pages keep calling while the window closes and the control goes: nothing the control's
// bridge held runs once it has gone, and nothing breaks.
TEST_F(ScriptedControlTest, CallsRacingTheControlsEndReachNothingAfterIt) {
  OpenOffscreen();
  const int context = engine_->AddContext(view_, ScriptedBrowserEngine::MainFrame(view_), "http://127.0.0.1:1");
  struct Watch {
    std::atomic<int> ran{0};
    std::atomic<int> ranAfterEnd{0};
    bool ended = false;  // UI thread
  };
  // Shared with the registered function, so the counters live as long as anything still holds that
  // function, even after the control has gone.
  auto watch = std::make_shared<Watch>();
  ui_.RunAndWait([&] {
    control_->Bridge()->RegisterCppFunction("tick", [watch](const std::string&, auto report) {
      ++watch->ran;
      if (watch->ended) ++watch->ranAfterEnd;
      report(false, "{}");
    });
  });
  std::vector<std::string> answers;
  const Json::Value callback = Recorder(context, answers);
  std::atomic<bool> stop{false};
  std::thread page([&] {
    while (!stop) engine_->CallNative(view_, context, 0, "call", {Text("tick"), callback});
  });
  // Makes sure that calls are really flowing before the window goes; otherwise the end would meet
  // no traffic and the test would prove nothing.
  ASSERT_TRUE(Until([&] { return watch->ran > 20; }));
  // The window, the control and the flag change in one task of the UI thread. Since the function
  // runs on that thread too, no call can slip in between the control's end and `ended`.
  ui_.RunAndWait([&] {
    window_.reset();
    control_ = nullptr;
    watch->ended = true;
  });
  // The page goes on calling a control that no longer exists. After the thread has joined, the
  // empty RunAndWait lets tasks that were already queued run before the count is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  page.join();
  ui_.RunAndWait();
  EXPECT_EQ(watch->ranAfterEnd, 0);
}

// The same fixture with the control that owns a child window: the library is started as before,
// then the manager is switched to windowed browsers before the control opens.
class ScriptedNativeControlTest : public ScriptedControlTest {
 protected:
  void SetUp() override {
    ScriptedControlTest::SetUp();
    zav_comp::CefManager::Instance().windowless = false;
    Open(new zav_comp::CefNativeControl());
    browser_ = WaitForControlBrowser();
    ASSERT_TRUE(browser_);
    ui_.RunAndWait([&] { child_ = static_cast<zav_comp::CefNativeControl*>(control_)->GetBrowserWindow(); });
    ASSERT_TRUE(child_);
  }
  void TearDown() override {
    ScriptedControlTest::TearDown();
    // The manager is one object for the whole process, so the switch is put back for the tests
    // that follow, and only after the base class has finished with the windowed control.
    zav_comp::CefManager::Instance().windowless = true;
  }
  // The child window's rectangle in the window's client coordinates, "left,top,right,bottom".
  std::string ChildPlace() {
    RECT place = {};
    ui_.RunAndWait([&] {
      GetWindowRect(child_, &place);
      // Two points are the rectangle's two corners; the null window stands for the screen, from
      // whose coordinates they are converted.
      MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&place), 2);
    });
    return std::to_string(place.left) + "," + std::to_string(place.top) + "," + std::to_string(place.right) + "," +
           std::to_string(place.bottom);
  }

  HWND child_ = nullptr;
};

TEST_F(ScriptedNativeControlTest, TheChildWindowFollowsTheControlsPlaceSizeAndVisibility) {
  EXPECT_EQ(GetParent(child_), hwnd());
  // The control starts at 20,30 and is 200 by 100, which gives 220 and 130 as the right and bottom
  // edges.
  EXPECT_EQ(ChildPlace(), "20,30,220,130") << "placed onto the control once created";
  // With this style the window's own painting leaves out the area of its children, so it does not
  // paint over the page.
  EXPECT_TRUE(GetWindowLongPtrW(hwnd(), GWL_STYLE) & WS_CLIPCHILDREN);

  ui_.RunAndWait([&] {
    // The new margin sets the corner to 40,50 and the width becomes 300, while the height stays
    // 100: 40 + 300 = 340 and 50 + 100 = 150.
    control_->SetMargin(RECT{40, 50, 0, 0}, false);
    control_->SetFixedWidth(300, true, false);
    window_->GetRoot()->Relayout();
    wintest::PaintNow(*window_);
  });
  EXPECT_EQ(ChildPlace(), "40,50,340,150") << "moved and resized with the control";

  ui_.RunAndWait([&] { control_->SetVisibleAnimated(false); });
  EXPECT_EQ(ChildPlace(), "40,50,40,50") << "shrunk to nothing where it was";
  ui_.RunAndWait([&] {
    control_->SetVisibleAnimated(true);
    window_->GetRoot()->Relayout();
    wintest::PaintNow(*window_);
  });
  EXPECT_TRUE(IsWindowVisible(child_));
  EXPECT_EQ(ChildPlace(), "40,50,340,150");

  CloseWindow();
  EXPECT_TRUE(Until([&] { return LiveBrowsers() == 0; })) << "the browser closes with its control";
}

// The developer tools of a windowed control are a browser of their own, 900 x 700, showing the
// tools page; one at a time; they close when asked and with the control.
TEST_F(ScriptedNativeControlTest, DeveloperToolsOpenOnceInABrowserOfTheirOwnAndCloseWithTheControl) {
  // The space at the end keeps the page's browser 1 from also matching a browser 10. What `opened`
  // returns are the creations of all other browsers, over the whole log, closed ones included.
  const std::string page = "create " + std::to_string(browser_->GetIdentifier()) + " ";
  auto opened = [&] {
    std::vector<std::string> tools;
    for (const std::string& command : engine_->Commands()) {
      if (command.rfind("create ", 0) == 0 && command.rfind(page, 0) != 0) tools.push_back(command);
    }
    return tools;
  };
  bool open = false;
  // Both requests run in one task, so the second comes before the first browser can have reported
  // back. It must still open nothing.
  ui_.RunAndWait([&] {
    control_->OpenDevTools(nullptr);
    control_->OpenDevTools(nullptr);
    open = control_->IsDevToolsOpen();
  });
  EXPECT_TRUE(open);
  ASSERT_TRUE(Until([&] { return !opened().empty(); })) << All();
  ASSERT_EQ(opened().size(), 1u) << "one at a time" << All();
  // Takes the number between "create " and the next space: in "create 7 900x700" that space is at
  // index 8, so one character from index 7 is kept.
  const std::string tools = opened().front().substr(7, opened().front().find(' ', 7) - 7);
  EXPECT_EQ(opened().front(), "create " + tools + " 900x700");
  EXPECT_TRUE(Until([&] {
    for (const std::string& command : engine_->Commands()) {
      if (command.rfind("navigate " + tools + " ", 0) == 0 && command.find("Developer tools") != std::string::npos) {
        return true;
      }
    }
    return false;
  })) << "the tools page loads" << All();
  EXPECT_TRUE(Until([&] { return LiveBrowsers() == 2; }));

  ui_.RunAndWait([&] {
    control_->CloseDevTools();
    open = control_->IsDevToolsOpen();
  });
  EXPECT_FALSE(open);
  EXPECT_TRUE(WaitForCommand("close " + tools)) << All();
  EXPECT_TRUE(Until([&] { return LiveBrowsers() == 1; })) << "the page's browser stays";

  ui_.RunAndWait([&] { control_->OpenDevTools(nullptr); });
  // The log keeps the first creation, so opening again makes two, although only one of the tools'
  // browsers is alive.
  EXPECT_TRUE(Until([&] { return opened().size() == 2; })) << "opens again after closing" << All();
  CloseWindow();
  EXPECT_TRUE(Until([&] { return LiveBrowsers() == 0; })) << "the tools close with the control";
}

}  // namespace
}  // namespace browsertest
