// Periodic tasks on a registered worker thread, driven by the manual platform clock.
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "base/thread_registry.h"
#include "base/weak_callback.h"
#include "platform/testing/clock.h"
#include "tests/base/loop_test_support.h"

namespace {

using namespace std::chrono_literals;
using basetest::HookedThread;
using basetest::RunOn;
using basetest::WaitUntilIdle;
using zbase::TimeDelta;

constexpr int32_t kWorkerId = 11;
constexpr int kPeriodMillis = 10;
constexpr auto kPeriod = std::chrono::milliseconds(kPeriodMillis);

// Whose flag the series is bound to.
class Owner : public zbase::SupportWeakCallback {};

class PeriodicTasks : public testing::Test {
 protected:
  void SetUp() override {
    worker_.onInit = [] { ThreadRegistry::Register(kWorkerId); };
    worker_.onCleanUp = [] { ThreadRegistry::Unregister(); };
    ASSERT_TRUE(worker_.Start());
  }

  bool PostSeries(int32_t times) {
    return ThreadRegistry::PostPeriodicTask(kWorkerId, owner_->BindWeak([this] { ++runs_; }),
                                            TimeDelta::FromMilliseconds(kPeriodMillis), times);
  }

  void AdvanceAndExpectRuns(std::chrono::nanoseconds by, int expected) {
    clock_.Advance(by);
    WaitUntilIdle(worker_);
    EXPECT_EQ(runs_, expected);
  }

  // Advances the clock by whole periods, letting the worker run what falls due each time.
  void AdvancePeriods(int periods) {
    for (int i = 0; i < periods; ++i) {
      clock_.Advance(kPeriod);
      WaitUntilIdle(worker_);
    }
  }

  platform::testing::ManualClock clock_;
  std::atomic<int> runs_{0};
  std::unique_ptr<Owner> owner_ = std::make_unique<Owner>();
  HookedThread worker_;
};

TEST_F(PeriodicTasks, FirstRunComesOnePeriodAfterPosting) {
  ASSERT_TRUE(PostSeries(-1));
  WaitUntilIdle(worker_);
  AdvanceAndExpectRuns(kPeriod - 1ms, 0);
  AdvanceAndExpectRuns(1ms, 1);
}

TEST_F(PeriodicTasks, TimesCountsTheRuns) {
  struct Case {
    int32_t times;
    int expectedRuns;  // after 8 periods
  } cases[] = {{1, 1}, {3, 3}, {0, 8}, {-1, 8}, {-7, 8}};
  for (const Case& c : cases) {
    runs_ = 0;
    owner_ = std::make_unique<Owner>();
    ASSERT_TRUE(PostSeries(c.times));
    WaitUntilIdle(worker_);
    AdvancePeriods(8);
    EXPECT_EQ(runs_, c.expectedRuns) << "times " << c.times;
    RunOn(worker_, [&] { owner_.reset(); });  // ends an endless series
  }
}

TEST_F(PeriodicTasks, SeriesEndsWhenItsOwnerIsDestroyed) {
  ASSERT_TRUE(PostSeries(-1));
  WaitUntilIdle(worker_);
  AdvancePeriods(3);
  RunOn(worker_, [&] { owner_.reset(); });  // between two runs
  AdvancePeriods(3);
  EXPECT_EQ(runs_, 3);
}

TEST_F(PeriodicTasks, PeriodStartsWhenTheRunReturns) {
  // The body takes 3 ms of clock time; the next run is due a whole period after it returns.
  auto slowTask = owner_->BindWeak([this] {
    ++runs_;
    clock_.Advance(3ms);
  });
  ASSERT_TRUE(ThreadRegistry::PostPeriodicTask(kWorkerId, slowTask,
                                               TimeDelta::FromMilliseconds(kPeriodMillis), -1));
  WaitUntilIdle(worker_);
  AdvanceAndExpectRuns(kPeriod, 1);
  AdvanceAndExpectRuns(kPeriod - 1ms, 1);
  AdvanceAndExpectRuns(1ms, 2);
  RunOn(worker_, [&] { owner_.reset(); });
}

TEST_F(PeriodicTasks, SeriesEndsWhenItsThreadNoLongerHasALoop) {
  ASSERT_TRUE(PostSeries(-1));
  WaitUntilIdle(worker_);
  AdvancePeriods(1);
  RunOn(worker_, [] { ThreadRegistry::Unregister(); });
  AdvancePeriods(3);  // the run already queued still comes; it cannot post the next one
  EXPECT_EQ(runs_, 2);
  EXPECT_FALSE(PostSeries(-1)) << "no loop to post the first run to";
}

}  // namespace
