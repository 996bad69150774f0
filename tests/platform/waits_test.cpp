/*
 * Waits, events, thread handles and handle errors are tested with real threads. Typically a worker
 * enters a wait, the test makes sure that it is blocked, then moves the manual clock or signals an
 * object, and joins the worker before reading its result. The order matters: acting before the
 * worker is blocked would test a different case, and reading before the join would race with it.
 */
#include <windows.h>

#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

#include "platform/testing/blocked_threads.h"
#include "platform/testing/clock.h"
#include "tests/platform/thread_helpers.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::WaitUntilThreadBlocked;
using platformtest::Join;
using platformtest::StartThread;
using Event = platformtest::Event;

TEST(TimedWaits, EndOnlyWhenTheManualClockPassesTheDeadline) {
  platform::testing::ManualClock clock;
  Event event(false, false);
  // A value that is none of the wait results, so finding it later shows that the wait hasn't
  // returned.
  std::atomic<DWORD> waitResult{0xDEAD};
  std::atomic<bool> slept{false};
  auto waiter = StartThread([&] { waitResult = WaitForSingleObject(event.get(), 100); });
  auto sleeper = StartThread([&] {
    Sleep(100);
    slept = true;
  });
  // Both deadlines count from the moment the waits begin. A thread that began after the clock had
  // moved to 99 would be due at 199 and not at 100.
  ASSERT_TRUE(WaitUntilThreadBlocked(waiter.id));
  ASSERT_TRUE(WaitUntilThreadBlocked(sleeper.id));

  clock.Advance(99ms);
  // One millisecond remains, so both threads must still be, or again be, blocked.
  ASSERT_TRUE(WaitUntilThreadBlocked(waiter.id));
  ASSERT_TRUE(WaitUntilThreadBlocked(sleeper.id));
  EXPECT_EQ(waitResult, 0xDEADu);
  EXPECT_FALSE(slept);

  clock.Advance(1ms);
  // This result says that the thread has ended. How the wait inside it ended is in waitResult.
  EXPECT_EQ(Join(waiter), WAIT_OBJECT_0);
  EXPECT_EQ(Join(sleeper), WAIT_OBJECT_0);
  EXPECT_EQ(waitResult, WAIT_TIMEOUT);
  EXPECT_TRUE(slept);
}

TEST(TimedWaits, OnTheRealClockEndAfterTheirTimeout) {
  Event event(false, false);
  ULONGLONG before = GetTickCount64();
  // No manual clock exists here, so real time has to run out.
  EXPECT_EQ(WaitForSingleObject(event.get(), 2), WAIT_TIMEOUT);
  EXPECT_GE(GetTickCount64() - before, 2u) << "never early";
  Sleep(1);
}

TEST(TimedWaits, ASignalEndsTheWaitBeforeItsDeadline) {
  platform::testing::ManualClock clock;
  Event event(false, false);
  std::atomic<DWORD> waitResult{0xDEAD};
  // The manual clock isn't advanced in this test, so the 5000 ms can't pass and just the signal
  // can end the wait.
  auto waiter = StartThread([&] { waitResult = WaitForSingleObject(event.get(), 5000); });
  ASSERT_TRUE(WaitUntilThreadBlocked(waiter.id));
  SetEvent(event.get());
  Join(waiter);
  EXPECT_EQ(waitResult, WAIT_OBJECT_0);
  // A timeout of 0 asks for the state without waiting. The worker's wait reset the event, so it is
  // unsignalled again.
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT)
      << "the auto-reset event was consumed";
}

TEST(Events, AutoResetReleasesOneWaiterManualResetReleasesAll) {
  for (bool manualReset : {false, true}) {
    // The arguments are manual reset and the initial state; both rounds start unsignalled.
    Event event(manualReset, false);
    std::atomic<int> released{0};
    auto first = StartThread([&] {
      WaitForSingleObject(event.get(), INFINITE);
      ++released;
    });
    auto second = StartThread([&] {
      WaitForSingleObject(event.get(), INFINITE);
      ++released;
    });
    ASSERT_TRUE(WaitUntilThreadBlocked(first.id));
    ASSERT_TRUE(WaitUntilThreadBlocked(second.id));
    // A single signal while two threads wait: how many it frees is the difference between the two
    // kinds.
    SetEvent(event.get());
    if (manualReset) {
      Join(first);
      Join(second);
      EXPECT_EQ(released, 2);
      EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0) << "stays signalled";
      ResetEvent(event.get());
      EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
    } else {
      // One waiter took the signal; the other stays blocked until the next one.
      while (released.load() == 0) Sleep(0);
      // Either thread may have taken the signal, so both are asked in turn until one is found
      // still blocked. Then the count of 1 is stable.
      while (!WaitUntilThreadBlocked(first.id, 0ms) && !WaitUntilThreadBlocked(second.id, 0ms)) {
        Sleep(0);
      }
      EXPECT_EQ(released, 1);
      SetEvent(event.get());
      Join(first);
      Join(second);
      EXPECT_EQ(released, 2);
    }
  }
}

TEST(MultipleObjectWaits, AnyGivesTheLowestSignalledIndexAllWaitsForEveryObject) {
  Event a(false, false);
  Event b(false, true);
  Event c(false, true);
  HANDLE handles[] = {a.get(), b.get(), c.get()};
  // a is unsignalled, b and c are signalled. The wait takes b at index 1 and resets it, the next
  // takes c at index 2, and the third finds nothing.
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 2) << "b was consumed";
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_TIMEOUT);

  SetEvent(b.get());
  SetEvent(c.get());
  std::atomic<DWORD> allResult{0xDEAD};
  auto waiter =
      StartThread([&] { allResult = WaitForMultipleObjects(3, handles, TRUE, INFINITE); });
  // b and c are ready but a isn't, so the waiter has to stay blocked.
  ASSERT_TRUE(WaitUntilThreadBlocked(waiter.id));
  SetEvent(a.get());
  Join(waiter);
  // A wait for all objects has no index to report, so success is WAIT_OBJECT_0.
  EXPECT_EQ(allResult, WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_TIMEOUT) << "all three consumed";
}

TEST(ThreadHandles, SignalledWhenTheThreadEndsAndCarryItsId) {
  std::atomic<DWORD> idInside{0};
  auto thread = StartThread([&] { idInside = GetCurrentThreadId(); });
  // A thread handle becomes signalled when the thread ends, which also makes idInside ready to
  // read.
  EXPECT_EQ(Join(thread), WAIT_OBJECT_0);
  EXPECT_EQ(idInside, thread.id);
  EXPECT_NE(thread.id, GetCurrentThreadId());
}

TEST(HandleErrors, UnknownHandlesFailAsOnWindows) {
  HANDLE bogus = reinterpret_cast<HANDLE>(0x7777000);
  EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetEvent(bogus));
  EXPECT_FALSE(SetThreadPriority(bogus, THREAD_PRIORITY_LOWEST));

  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_TRUE(CloseHandle(event));
  // The second close must fail instead of acting on whatever object might have the same value
  // later.
  EXPECT_FALSE(CloseHandle(event)) << "a closed handle is never valid again";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(ThreadPriorities, AreAcceptedWithoutEffect) {
  // Keeps the thread alive while its priority is changed. It must be signalled before the join, or
  // the join would wait for a thread that can't end.
  Event release(true, false);
  auto thread = StartThread([&] { WaitForSingleObject(release.get(), INFINITE); });
  EXPECT_TRUE(SetThreadPriority(thread.handle, THREAD_PRIORITY_TIME_CRITICAL));
  EXPECT_TRUE(SetThreadPriority(thread.handle, THREAD_PRIORITY_LOWEST));
  SetEvent(release.get());
  Join(thread);
}

}  // namespace
