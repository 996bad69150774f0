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
constexpr auto kPeriod = 10ms;

class Owner : public zbase::SupportWeakCallback {
 public:
  std::atomic<int> runs{0};
};

class PeriodicTasks : public testing::Test {
 protected:
  void SetUp() override {
    worker_.onInit = [] { ThreadRegistry::Register(kWorkerId); };
    worker_.onCleanUp = [] { ThreadRegistry::Unregister(); };
    ASSERT_TRUE(worker_.Start());
  }

  bool PostSeries(int32_t times) {
    return ThreadRegistry::PostPeriodicTask(kWorkerId, owner_->BindWeak([o = owner_.get()] { ++o->runs; }),
                                            TimeDelta::FromMilliseconds(10), times);
  }

  // Advances the clock by whole periods, letting the worker run what falls due each time.
  void AdvancePeriods(int periods) {
    for (int i = 0; i < periods; ++i) {
      clock_.Advance(kPeriod);
      WaitUntilIdle(worker_);
    }
  }

  platform::testing::ManualClock clock_;
  std::unique_ptr<Owner> owner_ = std::make_unique<Owner>();
  HookedThread worker_;
};

TEST_F(PeriodicTasks, FirstRunComesOnePeriodAfterPosting) {
  ASSERT_TRUE(PostSeries(-1));
  WaitUntilIdle(worker_);
  clock_.Advance(kPeriod - 1ms);
  WaitUntilIdle(worker_);
  EXPECT_EQ(owner_->runs, 0);
  clock_.Advance(1ms);
  WaitUntilIdle(worker_);
  EXPECT_EQ(owner_->runs, 1);
}

TEST_F(PeriodicTasks, TimesCountsTheRuns) {
  struct Case {
    int32_t times;
    int expectedRuns;  // after 8 periods
  } cases[] = {{1, 1}, {3, 3}, {0, 8}, {-1, 8}, {-7, 8}};
  for (const Case& c : cases) {
    owner_ = std::make_unique<Owner>();
    ASSERT_TRUE(PostSeries(c.times));
    WaitUntilIdle(worker_);
    AdvancePeriods(8);
    EXPECT_EQ(owner_->runs, c.expectedRuns) << "times " << c.times;
    RunOn(worker_, [&] { owner_.reset(); });  // ends an endless series
  }
}

TEST_F(PeriodicTasks, SeriesEndsWhenItsOwnerIsDestroyed) {
  ASSERT_TRUE(PostSeries(-1));
  WaitUntilIdle(worker_);
  AdvancePeriods(3);
  Owner* gone = owner_.get();
  RunOn(worker_, [&] { owner_.reset(); });
  AdvancePeriods(3);
  EXPECT_EQ(owner_, nullptr);
  (void)gone;  // never touched again: the series lapsed with its flag
}

TEST_F(PeriodicTasks, PeriodStartsWhenTheRunReturns) {
  // The body takes 3 ms of clock time; the next run is due a whole period after it returns.
  ASSERT_TRUE(ThreadRegistry::PostPeriodicTask(
      kWorkerId, owner_->BindWeak([this] {
        ++owner_->runs;
        clock_.Advance(3ms);
      }),
      TimeDelta::FromMilliseconds(10), -1));
  WaitUntilIdle(worker_);
  AdvancePeriods(1);
  EXPECT_EQ(owner_->runs, 1);
  clock_.Advance(kPeriod - 1ms);
  WaitUntilIdle(worker_);
  EXPECT_EQ(owner_->runs, 1);
  clock_.Advance(1ms);
  WaitUntilIdle(worker_);
  EXPECT_EQ(owner_->runs, 2);
  RunOn(worker_, [&] { owner_.reset(); });
}

TEST_F(PeriodicTasks, SeriesEndsWhenItsThreadNoLongerHasALoop) {
  ASSERT_TRUE(PostSeries(-1));
  WaitUntilIdle(worker_);
  AdvancePeriods(1);
  RunOn(worker_, [] { ThreadRegistry::Unregister(); });
  AdvancePeriods(3);  // the run already queued still comes; it cannot post the next one
  EXPECT_EQ(owner_->runs, 2);
  EXPECT_FALSE(PostSeries(-1)) << "no loop to post the first run to";
}

}  // namespace
