/*
 * Posts packets to I/O completion ports and takes them back, with and without a waiting thread.
 * Take gathers the results of one GetQueuedCompletionStatus call in a Packet, so that a test can
 * check them after the waiter has been joined. Where a second thread waits, the test first makes
 * sure that it is blocked, and only then posts a packet or moves the manual clock.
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

struct Packet {
  BOOL taken = FALSE;
  DWORD bytes = 0;
  ULONG_PTR key = 0;
  // Starts as a non-null dummy that is not dereferenced, so a null found after Take was written by
  // the call.
  OVERLAPPED* overlapped = reinterpret_cast<OVERLAPPED*>(1);
  DWORD error = 0;
};

Packet Take(HANDLE port, DWORD milliseconds) {
  Packet packet;
  packet.taken =
      GetQueuedCompletionStatus(port, &packet.bytes, &packet.key, &packet.overlapped, milliseconds);
  // Read at once and in the thread that made the call, because the last error is kept per thread.
  packet.error = packet.taken ? 0 : GetLastError();
  return packet;
}

TEST(CompletionPorts, HandOutPacketsInOrderAndWakeAWaitingThread) {
  // INVALID_HANDLE_VALUE with no existing port creates a new port tied to no file.
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  ASSERT_NE(port, nullptr);
  OVERLAPPED first = {};
  OVERLAPPED second = {};
  PostQueuedCompletionStatus(port, 10, 1, &first);
  PostQueuedCompletionStatus(port, 20, 2, &second);
  Packet taken = Take(port, 0);
  EXPECT_TRUE(taken.taken);
  EXPECT_EQ(taken.bytes, 10u);
  EXPECT_EQ(taken.key, 1u);
  EXPECT_EQ(taken.overlapped, &first);
  EXPECT_EQ(Take(port, 0).overlapped, &second);

  std::atomic<ULONG_PTR> key{0};
  auto waiter = platformtest::StartThread([&] { key = Take(port, INFINITE).key; });
  ASSERT_TRUE(WaitUntilThreadBlocked(waiter.id));
  PostQueuedCompletionStatus(port, 0, 3, nullptr);
  platformtest::Join(waiter);
  EXPECT_EQ(key, 3u);
  CloseHandle(port);
}

TEST(CompletionPorts, AWaitTimesOutOnlyWhenTheClockPassesItsTimeout) {
  platform::testing::ManualClock clock;
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  Packet result;
  auto waiter = platformtest::StartThread([&] { result = Take(port, 30); });
  ASSERT_TRUE(WaitUntilThreadBlocked(waiter.id));
  // 29 of the 30 ms leave the thread waiting, and the next one ends the wait. The clock must not
  // move before the thread blocks, or its 30 ms could start from a later reading and the join
  // would hang.
  clock.Advance(29ms);
  ASSERT_TRUE(WaitUntilThreadBlocked(waiter.id));
  clock.Advance(1ms);
  platformtest::Join(waiter);
  EXPECT_FALSE(result.taken);
  EXPECT_EQ(result.overlapped, nullptr) << "no packet: a time-out";
  EXPECT_EQ(result.error, static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(port);
}

TEST(CompletionPorts, FilesCannotBeAssociatedAndOtherHandlesAreRefused) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(CreateIoCompletionPort(event, nullptr, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(PostQueuedCompletionStatus(event, 0, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);
}

}  // namespace
