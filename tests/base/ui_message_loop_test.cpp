/*
 * Drives the UI message loop and its pump with real window messages, tasks, timers and a tracked
 * menu. Some tests run a loop on the test's own thread and others start a UI thread and talk to it
 * through its proxy. A journal collects what happened, in order, and the expectations compare the
 * whole sequence. Tests that depend on time use a manual clock, which they advance only after the
 * loop has gone idle, so that the timers are already armed.
 */
#include "base/ui_message_loop.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/message_loop_proxy.h"
#include "base/win_ui_message_pump.h"
#include "platform/testing/clock.h"
#include "platform/testing/menus.h"
#include "platform/testing/message_filter.h"
#include "platform/testing/window_timers.h"
#include "tests/base/loop_test_support.h"
#include "tests/platform/window_helpers.h"

namespace {

using namespace std::chrono_literals;
using basetest::HookedThread;
using basetest::Journal;
using basetest::RunOn;
using platformtest::LoggingWindowClass;
using zbase::TimeDelta;
using zbase::WinUIMessagePump;
using Entries = std::vector<std::string>;

// Waits (bounded) until the journal holds `count` entries.
bool WaitForEntries(const Journal& journal, size_t count) {
  // The deadline turns an entry that never arrives into a failed test instead of a hang.
  auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (journal.entries().size() < count) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(50us);
  }
  return true;
}

TEST(UIMessageLoop, WindowMessagesAndTasksTakeTurns) {
  zbase::UIMessageLoop loop;
  LoggingWindowClass windows;
  HWND window = windows.Create();
  Journal journal;
  windows.SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_APP) journal.Add("message " + std::to_string(wParam));
    return std::nullopt;
  });
  for (int i = 1; i <= 3; ++i) PostMessageW(window, WM_APP, i, 0);
  for (int i = 1; i <= 3; ++i) loop.PostTask(journal.Record("task " + std::to_string(i)));
  // Posted last, so the three numbered tasks are already ahead of it in the queue when the loop is
  // told to quit once idle.
  loop.PostTask([&] { loop.QuitWhenIdle(); });
  loop.Run();
  EXPECT_EQ(journal.entries(),
            (Entries{"message 1", "task 1", "message 2", "task 2", "message 3", "task 3"}));
  DestroyWindow(window);
}

TEST(UIMessageLoop, WmQuitEndsTheRunAtOnceAndIsPostedAgain) {
  Journal journal;
  {
    zbase::UIMessageLoop loop;
    loop.PostTask([&] {
      PostQuitMessage(4);
      // This task is queued after the quit message and must not run: the journal ends up with
      // "quit posted" alone.
      loop.PostTask(journal.Record("queued when the quit came"));
      journal.Add("quit posted");
    });
    loop.Run();
  }
  EXPECT_EQ(journal.entries(), (Entries{"quit posted"}));
  MSG message;
  // The loop is already destroyed here, so a WM_QUIT found in the thread's queue was put back by
  // the run that consumed the first one.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 4u) << "posted again for the loops around this one";
}

// Keeps the message numbers it is given and returns false for WM_APP + 1, which ends the run.
// WM_APP returns true, so the run goes on to the second message.
class RecordingDispatcher : public zbase::MessageDispatcher {
 public:
  bool ProcessMessage(const MSG& message) override {
    seen.push_back(message.message);
    return message.message != WM_APP + 1;
  }
  std::vector<UINT> seen;
};

TEST(UIMessageLoop, ARunWithADispatcherHandsItEveryMessageAndEndsOnItsFalse) {
  zbase::UIMessageLoop loop;
  LoggingWindowClass windows;
  HWND window = windows.Create();
  // Drops the messages that came with creating the window, so that an empty log later means
  // nothing was dispatched.
  windows.ClearLog();
  PostMessageW(window, WM_APP, 0, 0);
  PostMessageW(window, WM_APP + 1, 0, 0);
  RecordingDispatcher dispatcher;
  loop.Run(&dispatcher);
  EXPECT_EQ(dispatcher.seen, (std::vector<UINT>{WM_APP, WM_APP + 1}));
  EXPECT_TRUE(windows.log().empty()) << "nothing was dispatched to the window";
  DestroyWindow(window);
}

// A delegate that writes down what the pump asks of it and has no tasks.
class ScriptedDelegate : public zbase::MessagePump::Delegate {
 public:
  explicit ScriptedDelegate(zbase::MessagePump& pump, Journal& journal)
      : pump_(pump), journal_(journal) {}
  // Returning false reports that no work was done. With the same answer from the due step, only a
  // window message can make a pass count as busy.
  bool RunReadyTask() override {
    journal_.Add("ready");
    return false;
  }
  bool RunDueTask(int64_t& nextDue) override {
    journal_.Add("due");
    // Zero goes with having no delayed task, so the pump has no due time to wait for.
    nextDue = 0;
    return false;
  }
  bool RunIdleTask() override {
    journal_.Add("idle");
    // Quitting from the idle step ends the run after the first pass that found nothing to do.
    pump_.Quit();
    return false;
  }

 private:
  zbase::MessagePump& pump_;
  Journal& journal_;
};

TEST(UIMessagePump, AMessageTheFilterSwallowsIsNotDispatchedButCountsAsWork) {
  WinUIMessagePump pump;
  LoggingWindowClass windows;
  HWND window = windows.Create();
  windows.ClearLog();
  Journal journal;
  platform::testing::ScopedMessageFilter filter([&](MSG& message, int code) {
    // Swallows WM_APP only when the pump itself asks, which the code argument tells. Other
    // messages and other callers pass through.
    if (code != WinUIMessagePump::kPumpFilterCode || message.message != WM_APP) return false;
    journal.Add("swallowed");
    return true;
  });
  PostMessageW(window, WM_APP, 0, 0);
  ScriptedDelegate delegate(pump, journal);
  pump.Run(&delegate);
  // Work done in the first pass sends the pump into a second one before any idle work.
  EXPECT_EQ(journal.entries(), (Entries{"swallowed", "ready", "due", "ready", "due", "idle"}));
  EXPECT_TRUE(windows.log().empty());
  DestroyWindow(window);
}

TEST(UIMessagePump, ALateWakeMessageClearsWakePending) {
  WinUIMessagePump pump;
  // Removes a wake message from the queue without dispatching it, so the pump's window never
  // handles it and the wake stays outstanding.
  auto takeWake = [&](MSG& message) {
    return PeekMessageW(&message, pump.window(), WinUIMessagePump::kMsgPumpWake,
                        WinUIMessagePump::kMsgPumpWake, PM_REMOVE);
  };
  MSG wake;
  pump.Wake();
  pump.Wake();
  ASSERT_TRUE(takeWake(wake));
  // The first wake message has left the queue but has not been dispatched, so this call must not
  // post another.
  pump.Wake();
  MSG another;
  EXPECT_FALSE(takeWake(another)) << "one wake message at a time while it is outstanding";

  // No level runs: a modal loop of some other code dispatches the wake message.
  DispatchMessageW(&wake);
  pump.Wake();
  EXPECT_TRUE(takeWake(another)) << "the wake message that reached the window cleared it";
}

TEST(UIMessagePump, ATaskDueIn3MsArmsA10MsTimerWhileThePumpWaitsOnly3Ms) {
  // Time stands still until Advance is called, which makes the exact tick counts below possible.
  platform::testing::ManualClock clock;
  HookedThread thread;
  ASSERT_TRUE(thread.Start(zbase::MessageLoop::kUI));
  HWND pumpWindow = nullptr;
  UINT_PTR timerId = 0;
  // The pump belongs to the thread's current loop, so its window and timer id are read on that
  // thread.
  RunOn(thread, [&] {
    auto& pump = static_cast<zbase::UIMessageLoop*>(zbase::MessageLoop::Current())->ui_pump();
    pumpWindow = pump.window();
    timerId = pump.timer_id();
  });
  std::promise<DWORD> ran;
  thread.loop_proxy()->PostTaskAfter([&] { ran.set_value(GetTickCount()); },
                                     TimeDelta::FromMilliseconds(3));
  DWORD posted = GetTickCount();
  // The task has to be taken in and the timer armed before the period is read and the clock moves.
  basetest::WaitUntilIdle(thread);
  // Window timers do not go below 10 ms, so the 3 ms delay is rounded up here.
  EXPECT_EQ(platform::testing::WindowTimerPeriod(pumpWindow, timerId), 10u);

  clock.Advance(3ms);
  std::future<DWORD> done = ran.get_future();
  ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
  // A difference of 3 shows that the pump's own wait ran the task. The window timer would not have
  // fired before 10.
  EXPECT_EQ(done.get() - posted, 3u);
  basetest::WaitUntilIdle(thread);
  // 3 ms and 7 ms add up to the 10 ms at which the window timer ticks.
  clock.Advance(7ms);
  basetest::WaitUntilIdle(thread);
  EXPECT_FALSE(platform::testing::WindowTimerPeriod(pumpWindow, timerId).has_value())
      << "the tick found no delayed task left and did not arm the timer again";
}

TEST(UIMessageLoop, TasksKeepRunningOnePerWakeMessageWhileAMenuIsTracked) {
  platform::testing::ManualClock clock;
  LoggingWindowClass windows;
  Journal journal;
  std::atomic<int> wakesInMenu{0};
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 7, L"exit");
  windows.SetHandler([&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_APP) return std::nullopt;
    // This call runs the menu's own modal loop and returns only when the menu ends, so until then
    // the pump's loop is stuck beneath it and tasks depend on the wake messages that the menu loop
    // dispatches.
    BOOL choice = TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, window, nullptr);
    journal.Add("menu ended with " + std::to_string(choice));
    return 0;
  });
  std::unique_ptr<platform::testing::ScopedMessageFilter> filter;
  HookedThread thread;
  HWND window = nullptr;
  // A window belongs to the thread that creates it, so it is made here on the UI thread and not in
  // the test body.
  thread.onInit = [&] {
    window = windows.Create();
    filter = std::make_unique<platform::testing::ScopedMessageFilter>([&](MSG& message, int code) {
      // Counts wake messages seen by the menu's loop. The filter returns false, so they are still
      // dispatched and can run tasks.
      if (code == MSGF_MENU && message.message == WinUIMessagePump::kMsgPumpWake) ++wakesInMenu;
      return false;
    });
  };
  thread.onCleanUp = [&] { filter.reset(); };
  ASSERT_TRUE(thread.Start(zbase::MessageLoop::kUI));

  PostMessageW(window, WM_APP, 0, 0);
  ASSERT_TRUE(platform::testing::WaitForTrackedMenu(thread.thread_id()).has_value());
  auto proxy = thread.loop_proxy();
  auto inMenu = [&](std::string name) {
    // The name is copied because the closure outlives the call that makes it. The menu is looked
    // up when the task runs, not when it is posted.
    return [&journal, name] {
      bool tracking = platform::testing::TrackedMenuOf(GetCurrentThreadId()).has_value();
      journal.Add(name + (tracking ? " in the menu" : " outside"));
    };
  };
  // Posted first but expected last: the manual clock keeps it from becoming due while a, b and c
  // run.
  proxy->PostTaskAfter(inMenu("delayed"), TimeDelta::FromMilliseconds(50));
  for (std::string name : {"a", "b", "c"}) proxy->PostTask(inMenu(name));
  ASSERT_TRUE(WaitForEntries(journal, 3));
  EXPECT_GE(wakesInMenu, 3) << "one wake message per task, re-posted while tasks ran";

  basetest::WaitUntilIdle(thread);
  clock.Advance(50ms);  // the pump window's timer runs the due task
  ASSERT_TRUE(WaitForEntries(journal, 4));
  EXPECT_TRUE(platform::testing::ChooseMenuItem(thread.thread_id(), 7));
  ASSERT_TRUE(WaitForEntries(journal, 5));
  EXPECT_EQ(journal.entries(), (Entries{"a in the menu", "b in the menu", "c in the menu",
                                        "delayed in the menu", "menu ended with 7"}));
  // Only the thread that created a window may destroy it.
  RunOn(thread, [&] { DestroyWindow(window); });
  thread.Stop();
  DestroyMenu(menu);
}

TEST(UIMessageLoop, AFrameworkThreadsUiLoopEndsOnAQuitMessage) {
  HookedThread thread;
  Journal journal;
  thread.onCleanUp = journal.Record("clean-up");
  ASSERT_TRUE(thread.Start(zbase::MessageLoop::kUI));
  RunOn(thread, journal.Record("task"));
  EXPECT_TRUE(PostThreadMessageW(thread.thread_id(), WM_QUIT, 0, 0));
  // Waiting for the clean-up entry before calling Stop shows that the quit message alone ended the
  // loop.
  ASSERT_TRUE(WaitForEntries(journal, 2));
  thread.Stop();
  EXPECT_EQ(journal.entries(), (Entries{"task", "clean-up"}));
}

}  // namespace
