/*
 * Checks that one loop serves both posted tasks and I/O completions arriving on a completion port,
 * and that delayed tasks follow the clock. The first test queues everything before Run, which
 * makes the order predictable; the second moves a manual clock while another thread runs the loop.
 */
#include "base/io_message_loop.h"

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/message_loop_proxy.h"
#include "platform/testing/clock.h"
#include "tests/base/loop_test_support.h"

namespace {

using namespace std::chrono_literals;
using basetest::Journal;
using Entries = std::vector<std::string>;

class RecordingHandler : public zbase::IOHandler {
 public:
  explicit RecordingHandler(Journal& journal) : journal_(journal) {}
  void OnIOCompleted(zbase::IOContext* context, DWORD bytes, DWORD error) override {
    // Offset is used as a label that tells the contexts apart, not as a file position.
    journal_.Add("completion " + std::to_string(context->overlapped.Offset) + ": " +
                 std::to_string(bytes) + " bytes, error " + std::to_string(error));
  }

 private:
  Journal& journal_;
};

TEST(IOMessageLoop, CompletionsReachTheirHandlerInterleavedWithTasks) {
  zbase::IOMessageLoop loop;
  Journal journal;
  RecordingHandler handler(journal);
  // These two contexts live on the stack, so they must outlast Run, which hands them to the
  // handler.
  zbase::IOContext first = {};
  first.overlapped.Offset = 1;
  first.handler = &handler;
  zbase::IOContext second = first;
  second.overlapped.Offset = 2;
  auto key = reinterpret_cast<ULONG_PTR>(&handler);
  HANDLE port = loop.io_pump().port();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  PostQueuedCompletionStatus(port, 10, key, &first.overlapped);
  PostQueuedCompletionStatus(port, 20, key, &second.overlapped);
  // An abandoned operation: the pump deletes its context instead of calling a handler.
  auto* abandoned = new zbase::IOContext{};
  PostQueuedCompletionStatus(port, 30, key, &abandoned->overlapped);
  loop.PostTask(journal.Record("task 1"));
  loop.PostTask(journal.Record("task 2"));
  loop.PostTask([&] { loop.QuitWhenIdle(); });
  loop.Run();
  // Tasks and completions take turns, one of each, so neither kind starves the other. The
  // abandoned 30 bytes leave no entry.
  EXPECT_EQ(journal.entries(), (Entries{"task 1", "completion 1: 10 bytes, error 0", "task 2",
                                        "completion 2: 20 bytes, error 0"}));
}

TEST(IOMessageLoop, ADelayedTaskWaitsOnThePortUntilTheClockReachesIt) {
  // Created before the thread and therefore destroyed after it, so the thread runs on the manual
  // clock throughout.
  platform::testing::ManualClock clock;
  basetest::HookedThread thread;
  ASSERT_TRUE(thread.Start(zbase::MessageLoop::kIO));
  Journal journal;
  thread.loop_proxy()->PostTaskAfter(journal.Record("delayed"),
                                     zbase::TimeDelta::FromMilliseconds(20));
  basetest::WaitUntilIdle(thread);
  clock.Advance(19ms);
  basetest::WaitUntilIdle(thread);
  EXPECT_TRUE(journal.entries().empty());
  // 19 + 1 reaches the delay of 20 ms exactly, and the task is due at that moment, not after it.
  clock.Advance(1ms);
  basetest::WaitUntilIdle(thread);
  EXPECT_EQ(journal.entries(), (Entries{"delayed"}));
}

}  // namespace
