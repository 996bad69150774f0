/*
 * Checks the order, repetition and cancelling of timed tasks, and the switch between the fast,
 * slow and idle timer states. A manual clock decides what is due, and tasks run when the service
 * is polled, either directly or through the message pump. The service is a single shared instance,
 * so each task is tied to a weak flag, and one left in the queue no longer runs once its owner is
 * gone.
 */
#include "ui/core/timer_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui_core/ui_test_support.h"

namespace {

using namespace std::chrono_literals;
using uitest::AdvanceAndPoll;

// Adds nothing of its own; it exists to give out a weak flag that expires with it.
struct Owner : zbase::SupportWeakCallback {};

TEST(TimerService, TheMultimediaTimerWakesThePollOnTheUiThread) {
  platform::testing::ManualClock clock;
  ui::TimerService& service = ui::TimerService::Instance();
  Owner owner;
  int runs = 0;
  service.AddTimer(owner.ShareWeakFlag(), [&] { ++runs; }, 300, 1);
  EXPECT_NE(service.timerId(), 0u);
  EXPECT_TRUE(service.fastTimer());
  clock.Advance(320ms);
  // Poll is not called here, so the run has to be triggered by the real timer through the pumped
  // messages. The clock already stands at 320 ms, past the due time of 300.
  EXPECT_TRUE(uitest::PumpUntil([&] { return runs == 1; }));
  EXPECT_TRUE(uitest::PumpUntil([&] { return service.timerId() == 0u; })) << "an empty queue goes idle";
}

TEST(TimerService, RunsTasksInDueOrderAndRepeatsByCount) {
  platform::testing::ManualClock clock;
  ui::TimerService& service = ui::TimerService::Instance();
  Owner owner;
  std::vector<std::string> log;
  service.AddTimer(owner.ShareWeakFlag(), [&] { log.push_back("b50"); }, 50, 1);
  service.AddTimer(owner.ShareWeakFlag(), [&] { log.push_back("a20x3"); }, 20, 3);
  // A repeat count of 0 still runs the task once.
  service.AddTimer(owner.ShareWeakFlag(), [&] { log.push_back("once"); }, 30, 0);
  AdvanceAndPoll(clock, 200ms, 10ms);
  // The due times are 20, 40 and 60 for the repeating task, 30 for the single one and 50 for b50,
  // which gives this order.
  EXPECT_EQ(log, (std::vector<std::string>{"a20x3", "once", "a20x3", "b50", "a20x3"}));
  EXPECT_EQ(service.queuedCount(), 0u);
  EXPECT_EQ(service.timerId(), 0u);
}

TEST(TimerService, ATaskOfADestroyedOwnerNeverRuns) {
  platform::testing::ManualClock clock;
  ui::TimerService& service = ui::TimerService::Instance();
  auto owner = std::make_unique<Owner>();
  int runs = 0;
  service.AddTimer(owner->ShareWeakFlag(), [&] { ++runs; }, 300, 1);
  AdvanceAndPoll(clock, 100ms, 20ms);
  // The owner goes at 100 ms and the clock then runs on to 500, well past the due time of 300.
  owner.reset();
  AdvanceAndPoll(clock, 400ms, 20ms);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(service.timerId(), 0u);
}

TEST(TimerService, ACallbackMayCancelLaterTasksAndAddNewOnes) {
  platform::testing::ManualClock clock;
  ui::TimerService& service = ui::TimerService::Instance();
  Owner first;
  zbase::WeakCallbackFlag group;
  std::vector<std::string> log;
  service.AddTimer(first.ShareWeakFlag(), [&] {
    log.push_back("first");
    group.Cancel();  // the other task, due in the same poll, must not run
    service.AddTimer(first.ShareWeakFlag(), [&] { log.push_back("added"); }, 0, 1);
  }, 10, 1);
  // Same due time as the first task but added after it, so the first callback runs before it and
  // can still cancel it.
  service.AddTimer(group.ShareWeakFlag(), [&] { log.push_back("cancelled"); }, 10, 1);
  clock.Advance(10ms);
  service.Poll();
  EXPECT_EQ(log, (std::vector<std::string>{"first"})) << "a task added in a poll waits for the next one";
  service.Poll();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST(TimerService, AZeroIntervalRepeatRunsOncePerPoll) {
  platform::testing::ManualClock clock;
  ui::TimerService& service = ui::TimerService::Instance();
  Owner owner;
  int runs = 0;
  // With -1 the task keeps repeating, and at interval 0 it is due again at once. If a poll ran it
  // more than once, that poll would never finish.
  service.AddTimer(owner.ShareWeakFlag(), [&] { ++runs; }, 0, -1);
  service.Poll();
  EXPECT_EQ(runs, 1);
  service.Poll();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(service.fastTimer());
}

TEST(TimerService, AFarTaskSwitchesToOneSlowTimer) {
  platform::testing::ManualClock clock;
  ui::TimerService& service = ui::TimerService::Instance();
  Owner owner;
  service.AddTimer(owner.ShareWeakFlag(), [] {}, 10000, 1);
  EXPECT_TRUE(service.fastTimer());
  // Adding a task starts the fast timer whatever the delay; only the poll sees that the next task
  // is 10 seconds away and changes over.
  service.Poll();
  EXPECT_FALSE(service.fastTimer());
  EXPECT_NE(service.timerId(), 0u);
  service.AddTimer(owner.ShareWeakFlag(), [] {}, 50, 1);
  EXPECT_TRUE(service.fastTimer()) << "an add restarts the fast timer";
}

}  // namespace
