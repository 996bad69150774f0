/*
 * Exercises the per-thread message queue: posted messages, messages sent between threads, waits,
 * timers and message filters. Window handlers log or answer what reaches them, while helper
 * threads act as the other sender or receiver. Tests that depend on timing use a ManualClock and
 * first wait until the other thread is blocked, so that time or a signal never arrives before the
 * wait has begun. A queue belongs to its thread and can carry leftovers, which is why several
 * tests drain it first.
 */
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/blocked_threads.h"
#include "platform/testing/clock.h"
#include "platform/testing/message_filter.h"
#include "tests/platform/thread_helpers.h"
#include "tests/platform/window_helpers.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::WaitUntilThreadBlocked;
using platformtest::LoggingWindowClass;
using platformtest::PumpingThread;
using Event = platformtest::Event;
using Numbers = std::vector<UINT>;

// Takes every message that is there now, without dispatching.
std::vector<MSG> Drain(HWND window = nullptr, UINT first = 0, UINT last = 0) {
  // The default arguments filter nothing, so a plain Drain() empties the calling thread's queue.
  std::vector<MSG> taken;
  MSG message;
  while (PeekMessageW(&message, window, first, last, PM_REMOVE)) taken.push_back(message);
  return taken;
}

Numbers NumbersOf(const std::vector<MSG>& messages) {
  Numbers numbers;
  for (const MSG& message : messages) numbers.push_back(message.message);
  return numbers;
}

TEST(MessageQueue, PostedMessagesComeInOrderAndQuitOnlyAfterThem) {
  LoggingWindowClass windows;
  HWND window = windows.Create();
  PostMessageW(window, WM_APP, 1, 0);
  PostQuitMessage(7);
  PostMessageW(nullptr, WM_APP + 1, 2, 0);  // a thread message
  PostThreadMessageW(GetCurrentThreadId(), WM_APP + 2, 3, 0);

  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, WM_APP) << "not removed: still first";
  std::vector<UINT> order;
  // GetMessageW returns 0 for WM_QUIT, which ends the loop but leaves the quit in `message` for
  // the checks below. The quit was posted second, yet it comes after the three other messages.
  while (GetMessageW(&message, nullptr, 0, 0)) {
    order.push_back(message.message);
    DispatchMessageW(&message);
  }
  EXPECT_EQ(order, (Numbers{WM_APP, WM_APP + 1, WM_APP + 2}));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 7u);
  // The list names messages to ignore, since the log still holds those from creating the window.
  // The two thread messages have no window and so never reach this log.
  EXPECT_EQ(windows.MessagesOf(window, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}),
            (Numbers{WM_APP}));
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "the quit was taken";
  DestroyWindow(window);
}

TEST(MessageQueue, FiltersTakeAWindowTreeThreadMessagesOrARange) {
  LoggingWindowClass windows;
  HWND parent = windows.Create();
  HWND child = windows.Create(WS_CHILD, parent);
  HWND other = windows.Create();
  HWND threadOnly = reinterpret_cast<HWND>(-1);
  struct Case {
    HWND window;
    UINT first;
    UINT last;
    Numbers expected;
  };
  // A window filter also takes the messages of its children, and the handle -1 takes those without
  // a window. In the reversed range a message passes at or above `first` or at or below `last`:
  // with 4 and 1, the messages +1 and +4 pass while +2 and +3 stay.
  const Case cases[] = {
      {parent, 0, 0, {WM_APP + 1, WM_APP + 2}},
      {threadOnly, 0, 0, {WM_APP + 4}},
      {nullptr, WM_APP + 2, WM_APP + 3, {WM_APP + 2, WM_APP + 3}},
      {nullptr, WM_APP + 4, WM_APP + 1, {WM_APP + 1, WM_APP + 4}},  // reversed: outside
  };
  for (const Case& c : cases) {
    PostMessageW(parent, WM_APP + 1, 0, 0);
    PostMessageW(child, WM_APP + 2, 0, 0);
    PostMessageW(other, WM_APP + 3, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 4, 0, 0);
    EXPECT_EQ(NumbersOf(Drain(c.window, c.first, c.last)), c.expected);
    // Removes what the filter left behind, so that the next case starts with an empty queue.
    Drain();
  }
  MSG message;
  DestroyWindow(other);
  EXPECT_FALSE(PeekMessageW(&message, other, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  // The error result is -1, not 0, so a loop that tests only for nonzero would go on.
  EXPECT_EQ(GetMessageW(&message, other, 0, 0), -1);
  DestroyWindow(parent);
}

TEST(MessageQueue, APostedMessageOutlivesNoWindowAndThePostsHaveALimit) {
  LoggingWindowClass windows;
  HWND window = windows.Create();
  PostMessageW(window, WM_APP, 0, 0);
  DestroyWindow(window);
  EXPECT_TRUE(Drain().empty()) << "messages of a destroyed window are gone with it";
  EXPECT_FALSE(PostMessageW(window, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

  // The count works because the queue was just seen to be empty. The refused post after the loop
  // adds nothing, so the drain finds exactly the limit.
  for (int i = 0; i < USER_POSTED_MESSAGE_LIMIT; ++i) {
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, i, 0));
  }
  EXPECT_FALSE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  EXPECT_EQ(Drain().size(), static_cast<size_t>(USER_POSTED_MESSAGE_LIMIT));
  EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST(MessageQueue, QueueStatusTellsWhatIsThereAndWhatIsNew) {
  Drain();
  // Reading the status also clears the marks for new input, so this call sets the baseline. The
  // high word tells what is in the queue, the low word what has arrived since the last reading.
  GetQueueStatus(QS_ALLINPUT);
  EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
  PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
  DWORD status = GetQueueStatus(QS_POSTMESSAGE);
  EXPECT_EQ(HIWORD(status), QS_POSTMESSAGE);
  EXPECT_EQ(LOWORD(status), QS_POSTMESSAGE);
  status = GetQueueStatus(QS_POSTMESSAGE);
  EXPECT_EQ(HIWORD(status), QS_POSTMESSAGE) << "still there";
  EXPECT_EQ(LOWORD(status), 0u) << "no longer new";
  Drain();
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_POSTMESSAGE)), 0u);
}

TEST(SentMessages, AreHandledBeforePostedOnesInsideTheReceiversRetrieval) {
  LoggingWindowClass windows;
  HWND window = windows.Create();
  windows.ClearLog();
  std::atomic<LRESULT> answer{0};
  windows.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_APP + 2) return 99;
    return std::nullopt;
  });
  auto sender = platformtest::StartThread([&] {
    PostMessageW(window, WM_APP + 1, 0, 0);
    answer = SendMessageW(window, WM_APP + 2, 0, 0);
  });
  // Once the sender blocks, both its messages have arrived. Retrieving earlier could return the
  // posted one before the sent one was there to overtake it.
  ASSERT_TRUE(WaitUntilThreadBlocked(sender.id)) << "the sender waits for its answer";
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_SENDMESSAGE)), QS_SENDMESSAGE);

  MSG message;
  // The sent message goes straight to the window procedure during this call; the posted one is
  // returned and, not being dispatched, stays out of the log.
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(windows.MessagesOf(window), (Numbers{WM_APP + 2})) << "handled inside GetMessageW";
  EXPECT_EQ(message.message, WM_APP + 1);
  platformtest::Join(sender);
  EXPECT_EQ(answer, 99);
  DestroyWindow(window);
}

TEST(SentMessages, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  LoggingWindowClass windows;
  HWND mine = windows.Create();
  HWND theirs = nullptr;
  // `theirs` is used below without further waiting, so the constructor has to finish this setup
  // call before it returns.
  PumpingThread thread([&] { theirs = windows.Create(); });
  windows.SetHandler(
      [&](HWND window, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_APP) return std::nullopt;
        // Each side asks the other back once; the first send waits while the second is handled.
        if (window == theirs) return SendMessageW(mine, WM_APP, wParam + 1, 0) + 1;
        return static_cast<LRESULT>(wParam) * 10;
      });
  // The 1 reaches `theirs`, which sends 2 to `mine`; that answers 20, and `theirs` adds 1 to make
  // 21. This thread must handle the inner message while it waits for the outer answer, or both
  // would wait forever.
  EXPECT_EQ(SendMessageW(theirs, WM_APP, 1, 0), 21);
  // ShowWindow returns whether the window was visible before, so FALSE is the expected result for
  // a hidden one.
  EXPECT_TRUE(ShowWindow(theirs, SW_SHOW) == FALSE);
  EXPECT_TRUE(IsWindowVisible(theirs)) << "shown by its own thread while this one waited";
  DestroyWindow(mine);
}

TEST(SentMessages, ASendToAThreadThatEndsWithoutAnsweringGivesZero) {
  LoggingWindowClass windows;
  HWND window = nullptr;
  Event release(true);
  Event created(true);
  auto owner = platformtest::StartThread([&] {
    window = windows.Create();
    SetEvent(created.get());
    WaitForSingleObject(release.get(), INFINITE);  // never looks at its queue
  });
  WaitForSingleObject(created.get(), INFINITE);
  // The handler would answer 5 and `answer` starts at -1, so a final 0 shows that the send
  // returned without the handler having run.
  windows.SetHandler([](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return 5; });
  std::atomic<LRESULT> answer{-1};
  auto sender = platformtest::StartThread([&] { answer = SendMessageW(window, WM_APP, 0, 0); });
  // The send must be waiting before the owner is released; otherwise it might find the window
  // already gone and test a different path.
  ASSERT_TRUE(WaitUntilThreadBlocked(sender.id));
  SetEvent(release.get());
  platformtest::Join(owner);
  platformtest::Join(sender);
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(IsWindow(window));
}

TEST(SentMessages, CopyDataReachesAnotherThreadAndCannotBePosted) {
  LoggingWindowClass windows;
  HWND window = nullptr;
  PumpingThread thread([&] { window = windows.Create(); });
  std::string received;
  windows.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_COPYDATA) return std::nullopt;
    auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The data belongs to the sender and is valid only during the call, so it is copied here. For
    // the same reason the message cannot be posted.
    received.assign(static_cast<const char*>(data->lpData), data->cbData);
    return static_cast<LRESULT>(data->dwData);
  });
  std::string text = "record";
  COPYDATASTRUCT data = {17, static_cast<DWORD>(text.size()), text.data()};
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 17);
  EXPECT_EQ(received, "record");
  EXPECT_FALSE(PostMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
}

TEST(MessageWaits, EndForASignalForInputOrWhenTheClockPassesTheTimeout) {
  platform::testing::ManualClock clock;
  Drain();
  Event event;
  HANDLE handles[] = {event.get()};
  SetEvent(event.get());
  PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
  // The event and the message are both ready, and the handle wins. That wait uses up the signal,
  // so the next one reports input, numbered one past the last handle.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, handles, 0, QS_ALLINPUT, 0), WAIT_OBJECT_0)
      << "handles first";
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, handles, 0, QS_ALLINPUT, 0), WAIT_OBJECT_0 + 1);
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, handles, 0, QS_ALLINPUT, 0), WAIT_TIMEOUT)
      << "once looked at, the message is no longer new";
  // This flag makes input count even after it has been looked at, unlike the wait before it.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, handles, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
            WAIT_OBJECT_0 + 1);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_TIMER, MWMO_INPUTAVAILABLE), WAIT_TIMEOUT)
      << "not in the mask";
  Drain();

  std::atomic<DWORD> result{0};
  DWORD waiterId = 0;
  auto waiter = platformtest::StartThread([&] {
    result = MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  });
  waiterId = waiter.id;
  // The wait must have started before the clock moves. Otherwise its 50 ms would begin later, the
  // two steps below would not reach the end, and the join would hang.
  ASSERT_TRUE(WaitUntilThreadBlocked(waiterId));
  clock.Advance(49ms);
  ASSERT_TRUE(WaitUntilThreadBlocked(waiterId));
  clock.Advance(1ms);
  platformtest::Join(waiter);
  EXPECT_EQ(result, WAIT_TIMEOUT);
}

TEST(MessageWaits, ASentMessageIsHandledInsideTheWaitAndEndsIt) {
  LoggingWindowClass windows;
  HWND window = windows.Create();
  windows.ClearLog();
  auto sender = platformtest::StartThread([&] { SendMessageW(window, WM_APP, 0, 0); });
  // With no handles, input is reported as WAIT_OBJECT_0 + 0. No retrieval call follows, so the
  // wait itself must run the window procedure to let the sender finish.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_SENDMESSAGE, 0), WAIT_OBJECT_0);
  platformtest::Join(sender);
  EXPECT_EQ(windows.MessagesOf(window), (Numbers{WM_APP}));
  DestroyWindow(window);
}

TEST(Timers, MakeOneWmTimerWhenDueOnTheClockAndRestartWhenTaken) {
  platform::testing::ManualClock clock;
  LoggingWindowClass windows;
  HWND window = windows.Create();
  Drain();
  EXPECT_EQ(SetTimer(window, 5, 3, nullptr), 5u);  // raised to the 10 ms minimum
  clock.Advance(9ms);
  EXPECT_TRUE(Drain().empty());
  clock.Advance(1ms);
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_TIMER)), QS_TIMER);
  // The timer came due at 10 ms and is taken at 35 ms. The next message is therefore due at 45 ms:
  // nothing at 44, one a millisecond later.
  clock.Advance(25ms);  // several periods: still one message
  std::vector<MSG> taken = Drain();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].message, WM_TIMER);
  EXPECT_EQ(taken[0].hwnd, window);
  EXPECT_EQ(taken[0].wParam, 5u);
  clock.Advance(9ms);
  EXPECT_TRUE(Drain().empty()) << "the next period started when it was taken";
  clock.Advance(1ms);
  EXPECT_EQ(Drain().size(), 1u);
  EXPECT_TRUE(KillTimer(window, 5));
  EXPECT_FALSE(KillTimer(window, 5));
  clock.Advance(100ms);
  EXPECT_TRUE(Drain().empty());
  DestroyWindow(window);
}

// A timer procedure gets no context argument, so the count is global; it is atomic because the
// timer runs on another thread than the checks.
std::atomic<int> g_timerCalls{0};
void CALLBACK CountTimerCall(HWND, UINT message, UINT_PTR, DWORD) {
  if (message == WM_TIMER) ++g_timerCalls;
}

TEST(Timers, AThreadTimerCallsItsProcedureAndAWaitingThreadWakesForIt) {
  platform::testing::ManualClock clock;
  g_timerCalls = 0;
  std::atomic<bool> dispatched{false};
  auto thread = platformtest::StartThread([&] {
    // Without a window the system picks the id, which is needed later to stop the timer.
    UINT_PTR id = SetTimer(nullptr, 0, 20, &CountTimerCall);
    EXPECT_NE(id, 0u);
    MSG message;
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_TIMER);
    DispatchMessageW(&message);
    dispatched = true;
    KillTimer(nullptr, id);
  });
  ASSERT_TRUE(WaitUntilThreadBlocked(thread.id));
  clock.Advance(19ms);
  ASSERT_TRUE(WaitUntilThreadBlocked(thread.id));
  EXPECT_FALSE(dispatched);
  clock.Advance(1ms);
  platformtest::Join(thread);
  EXPECT_EQ(g_timerCalls, 1);

  // The procedure's address travels in lParam, but this thread has no such timer, so dispatching
  // the message must not call it.
  MSG forged = {nullptr, WM_TIMER, 1, reinterpret_cast<LPARAM>(&CountTimerCall), 0, {}};
  DispatchMessageW(&forged);
  EXPECT_EQ(g_timerCalls, 1) << "a procedure is called only for a timer that exists";
}

TEST(MessageFilters, SeeEveryFilteredMessageAndMaySwallowIt) {
  MSG message = {nullptr, WM_APP, 0, 0, 0, {}};
  EXPECT_FALSE(CallMsgFilterW(&message, 3));
  std::vector<int> codes;
  platform::testing::ScopedMessageFilter filter([&](MSG& seen, int code) {
    codes.push_back(code);
    return seen.message == WM_APP;
  });
  EXPECT_TRUE(CallMsgFilterW(&message, 3));
  // The filter is still called for this message, as the recorded 4 shows, but lets it through.
  message.message = WM_APP + 1;
  EXPECT_FALSE(CallMsgFilterW(&message, 4));
  EXPECT_EQ(codes, (std::vector<int>{3, 4}));
}

}  // namespace
