// Delayed tasks on a worker thread, driven by the manual platform clock.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/message_loop_proxy.h"
#include "platform/testing/clock.h"
#include "tests/base/loop_test_support.h"

namespace {

using namespace std::chrono_literals;
using basetest::HookedThread;
using basetest::Journal;
using basetest::WaitUntilIdle;
using zbase::TimeDelta;
using Entries = std::vector<std::string>;

class DelayedTasks : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(thread_.Start()); }

  void Post(const std::string& name, int delayMillis) {
    thread_.loop_proxy()->PostTaskAfter(journal_.Record(name),
                                        TimeDelta::FromMilliseconds(delayMillis));
  }

  // Declared before thread_, so the clock and the journal are in place when the thread starts and
  // are destroyed after it.
  platform::testing::ManualClock clock_;
  Journal journal_;
  HookedThread thread_;
};

TEST_F(DelayedTasks, RunByDueTimeWithTiesInPostingOrderAndNeverEarly) {
  Post("30", 30);
  Post("10 first", 10);
  Post("20", 20);
  Post("10 second", 10);
  Post("10 third", 10);
  WaitUntilIdle(thread_);

  // One millisecond short of the earliest delay.
  clock_.Advance(9ms);
  WaitUntilIdle(thread_);
  EXPECT_TRUE(journal_.entries().empty());

  clock_.Advance(1ms);
  WaitUntilIdle(thread_);
  EXPECT_EQ(journal_.entries(), (Entries{"10 first", "10 second", "10 third"}));

  // The clock now stands 30 ms after posting; "20" runs first although "30" was posted first.
  clock_.Advance(20ms);  // both remaining tasks are due at once
  WaitUntilIdle(thread_);
  EXPECT_EQ(journal_.entries(), (Entries{"10 first", "10 second", "10 third", "20", "30"}));
}

TEST_F(DelayedTasks, ImmediateAndDueTasksTakeTurns) {
  // Two tasks due together and a stream of immediate tasks: each pass runs one of each.
  thread_.loop_proxy()->PostTask([&] {
    // Posted from the worker itself, so all five tasks are queued before any of them can run.
    auto proxy = thread_.loop_proxy();
    // Negative delays make both tasks due already while the clock stands still; -2 lies before -1,
    // so "due 1" goes first.
    proxy->PostTaskAfter(journal_.Record("due 1"), TimeDelta::FromMicroseconds(-2));
    proxy->PostTaskAfter(journal_.Record("due 2"), TimeDelta::FromMicroseconds(-1));
    proxy->PostTask(journal_.Record("ready 1"));
    proxy->PostTask(journal_.Record("ready 2"));
    proxy->PostTask(journal_.Record("ready 3"));
  });
  WaitUntilIdle(thread_);
  EXPECT_EQ(journal_.entries(), (Entries{"ready 1", "due 1", "ready 2", "due 2", "ready 3"}));
}

TEST(LoopClock, KeepsCountingAcrossTheMultimediaClockWrap) {
  // Starts at 4294967293 ms, 3 ms below 2^32. After the 5 ms step a 32-bit millisecond counter
  // would read 2, yet NowMicros has to show 5000 more.
  platform::testing::ManualClock clock(std::chrono::milliseconds(0xFFFFFFFFull - 2));
  int64_t before = zbase::NowMicros();
  clock.Advance(5ms);
  EXPECT_EQ(zbase::NowMicros() - before, 5000);
}

}  // namespace
