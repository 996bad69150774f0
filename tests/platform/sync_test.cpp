/*
 * Tests critical sections, interlocked operations and thread-local slots, both for their results
 * on one thread and for their behaviour between threads. Worker lambdas capture the test's locals
 * by reference, so the threads are joined before those locals are read or go out of scope.
 */
#include <windows.h>

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/blocked_threads.h"
#include "tests/platform/thread_helpers.h"

namespace {

using platformtest::Join;
using platformtest::StartThread;

TEST(CriticalSections, AreReentrantAndExcludeOtherThreads) {
  CRITICAL_SECTION section;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 2000));
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);  // the owner may enter again
  LeaveCriticalSection(&section);
  std::atomic<bool> otherEntered{false};
  auto other = StartThread([&] {
    EnterCriticalSection(&section);
    otherEntered = true;
    LeaveCriticalSection(&section);
  });
  // Balances the second enter. Until this call the section is still held once, so joining the
  // other thread any earlier would wait forever.
  LeaveCriticalSection(&section);
  Join(other);
  EXPECT_TRUE(otherEntered);

  int counter = 0;  // plain int: only the critical section protects it
  std::vector<platformtest::StartedThread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.push_back(StartThread([&] {
      for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&section);
        ++counter;
        LeaveCriticalSection(&section);
      }
    }));
  }
  for (auto& thread : threads) Join(thread);
  // Four threads add 10000 each; an update lost to a missing lock would leave less.
  EXPECT_EQ(counter, 40000);
  DeleteCriticalSection(&section);
}

TEST(Interlocked, ResultsFollowWindows) {
  volatile LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  // Increment and decrement return the new value, while this and the exchanges return the old one:
  // 5 comes back, and the 15 now stored is what the next line gets.
  EXPECT_EQ(InterlockedExchangeAdd(&value, 10), 5);
  EXPECT_EQ(InterlockedExchange(&value, 1), 15);
  EXPECT_EQ(InterlockedCompareExchange(&value, 7, 2), 1) << "no match, no change";
  EXPECT_EQ(value, 1);
  // The old value is returned whether or not the swap took place, so a caller learns of success by
  // comparing it with the comparand, here 1.
  EXPECT_EQ(InterlockedCompareExchange(&value, 7, 1), 1);
  EXPECT_EQ(value, 7);

  int a = 0;
  int b = 0;
  PVOID volatile pointer = &a;
  // The comparand &b does not match the stored &a, so the pointer stays as it was, as the next
  // exchange confirms.
  EXPECT_EQ(InterlockedCompareExchangePointer(&pointer, &b, &b), &a);
  EXPECT_EQ(InterlockedExchangePointer(&pointer, &b), &a);
  EXPECT_EQ(pointer, &b);

  volatile LONG shared = 0;
  std::vector<platformtest::StartedThread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.push_back(StartThread([&] {
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(&shared);
    }));
  }
  for (auto& thread : threads) Join(thread);
  EXPECT_EQ(shared, 40000);
}

TEST(ThreadLocalStorage, ValuesArePerThreadAndAFreedSlotStartsEmpty) {
  DWORD index = TlsAlloc();
  ASSERT_NE(index, TLS_OUT_OF_INDEXES);
  int mine = 1;
  ASSERT_TRUE(TlsSetValue(index, &mine));
  // Starts out non-null, so a null afterwards must have come from the other thread's read.
  void* seenByOther = &mine;
  Join(StartThread([&] { seenByOther = TlsGetValue(index); }));
  EXPECT_EQ(seenByOther, nullptr);
  // Plants an error that a successful TlsGetValue has to clear.
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_EQ(TlsGetValue(index), &mine);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "a stored null is told apart";

  ASSERT_TRUE(TlsFree(index));
  // A freed slot also reads as null, and here the last error is what marks it as invalid.
  EXPECT_EQ(TlsGetValue(index), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(TlsFree(index));
  EXPECT_FALSE(TlsSetValue(TLS_OUT_OF_INDEXES, &mine));

  DWORD again = TlsAlloc();
  ASSERT_EQ(again, index) << "the lowest free slot is handed out";
  EXPECT_EQ(TlsGetValue(again), nullptr) << "the old value does not come back";
  TlsFree(again);
}

}  // namespace
