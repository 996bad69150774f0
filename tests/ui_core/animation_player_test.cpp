// The animation player on the manual clock: its curves as tables of values over time, stopping,
// continuing and reversing part-way, the completion callbacks, and curves that have no
// duration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui_core/ui_test_support.h"
#include "ui/core/animation_player.h"

namespace {

using namespace std::chrono_literals;

// What a player delivered: every frame value and the number of completions.
struct Deliveries {
  std::vector<int32_t> frames;
  int completions = 0;
  int EndFrames(int32_t end) const {
    int count = 0;
    for (int32_t value : frames) count += value == end;
    return count;
  }
};

void Record(ui::AnimationPlayer& player, Deliveries& out) {
  player.frameCallback = [&out](int32_t value) { out.frames.push_back(value); };
  player.completionCallback = [&out] { ++out.completions; };
}

// Runs the clock forward in 10 ms steps until `now` (milliseconds since the start) reaches `at`.
void RunTo(platform::testing::ManualClock& clock, int& now, int at) {
  while (now < at) {
    uitest::AdvanceAndPoll(clock, 10ms, 10ms);
    now += 10;
  }
}

struct CurveCase {
  std::string name;
  int32_t start, end;
  double speedUpRatio, slowDownRatio, speedUpFactor, slowDownFactor;
  int32_t totalTime;  // -1: derived
  int32_t maxTotalTime;
  int32_t expectedTotalTime;
  std::vector<std::pair<int, int32_t>> samples;  // ms after the start, value
};

// Speed-up, constant and slow-down phases: the covered distance is a t^2 while speeding up,
// grows linearly in the constant phase and flattens out to exactly the distance at the end.
TEST(AnimationCurves, ValuesFollowThePhasesOverTime) {
  const CurveCase cases[] = {
      // a = 1/30, constant speed 4/3 from 20 to 70 ms, then slowing down to 0 at 100 ms.
      {"three phases", 0, 100, 0.2, 0.3, 0, 0, 100, 1000000, 100,
       {{10, 3}, {20, 13}, {50, 53}, {80, 91}, {90, 97}, {100, 100}}},
      // No constant phase; the same run backwards.
      {"speed-up then slow-down, backwards", 100, 0, 0.3, 0.7, 0, 0, 100, 1000000, 100,
       {{10, 97}, {30, 70}, {50, 36}, {80, 6}, {100, 0}}},
      // The tab box's slide: 800 pixels at a speed-up factor of 0.015 take 421 ms.
      {"derived from the speed-up factor", 0, 800, 0.3, 0.7, 0.015, 0, -1, 1000000, 421,
       {{60, 53}, {130, 253}, {300, 703}, {420, 797}, {430, 800}}},
      // The scrollable box's line scrolling: constant, then slowing down at -0.012 (the square
      // root of 90 / 0.009 comes out just below 100 and is truncated).
      {"derived from the slow-down factor", 0, 90, 0, 0.5, 0, -0.012, -1, 1000000, 99,
       {{20, 23}, {50, 59}, {70, 78}, {90, 87}, {100, 90}}},
      // Too long for the maximum: cut to 200 ms, the factor recomputed to cover all 800.
      {"cut to the maximum total time", 0, 800, 0.3, 0.7, 0.00001, 0, -1, 200, 200,
       {{60, 240}, {100, 514}, {200, 800}}},
      {"linear", 100, 0, 0, 0, 0, 0, 50, 1000000, 50, {{10, 80}, {40, 20}, {50, 0}}},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::ManualClock clock;
    ui::AnimationPlayer player;
    player.startValue = c.start;
    player.endValue = c.end;
    player.totalTime = c.totalTime;
    player.maxTotalTime = c.maxTotalTime;
    player.speedUpRatio = c.speedUpRatio;
    player.slowDownRatio = c.slowDownRatio;
    player.SetSpeedUpFactor(c.speedUpFactor);
    player.SetSlowDownFactor(c.slowDownFactor);
    Deliveries got;
    Record(player, got);
    player.Start();
    EXPECT_EQ(player.totalTime, c.expectedTotalTime);
    int now = 0;
    for (const auto& [at, value] : c.samples) {
      RunTo(clock, now, at);
      EXPECT_EQ(player.currentValue, value) << "at " << at << " ms";
      EXPECT_EQ(got.completions, at >= c.expectedTotalTime ? 1 : 0) << "at " << at << " ms";
    }
    EXPECT_EQ(got.EndFrames(c.end), 1) << "the end value is delivered exactly once";
    EXPECT_FALSE(player.playing);
    RunTo(clock, now, now + 100);
    EXPECT_EQ(got.completions, 1);
  }
}

class AnimationRuns : public testing::Test {
 protected:
  // 0 to 100 in 100 ms, speeding up for the first 30 %.
  void SetUp() override {
    player_.startValue = 0;
    player_.endValue = 100;
    player_.totalTime = 100;
    player_.speedUpRatio = 0.3;
    player_.slowDownRatio = 0.7;
    Record(player_, got_);
  }

  platform::testing::ManualClock clock_;
  ui::AnimationPlayer player_;
  Deliveries got_;
  int now_ = 0;
};

TEST_F(AnimationRuns, AStoppedRunStandsStillAndContinuesForTheRemainingTime) {
  player_.Start();
  RunTo(clock_, now_, 50);
  const int32_t half = player_.currentValue;
  player_.Stop();
  RunTo(clock_, now_, 500);
  EXPECT_EQ(player_.currentValue, half);
  EXPECT_EQ(got_.completions, 0);
  player_.Continue();
  RunTo(clock_, now_, 540);
  EXPECT_EQ(got_.completions, 0) << "50 ms were left";
  RunTo(clock_, now_, 550);
  EXPECT_EQ(player_.currentValue, 100);
  EXPECT_EQ(got_.completions, 1);
}

// Reversed at 30 % the run goes back to where it began over those 30 %; turned forward again
// it ends at the end value, the elapsed time mirrored each time.
TEST_F(AnimationRuns, ReversingAndContinuingMirrorTheElapsedTime) {
  player_.Start();
  RunTo(clock_, now_, 30);
  EXPECT_EQ(player_.currentValue, 30);
  player_.ReverseContinue();
  EXPECT_TRUE(player_.reversed);
  EXPECT_DOUBLE_EQ(player_.elapsed, 70);
  EXPECT_EQ(player_.startValue, 30);
  EXPECT_EQ(player_.endValue, 0);
  RunTo(clock_, now_, 40);
  EXPECT_GT(player_.currentValue, 0);
  EXPECT_LT(player_.currentValue, 30);
  player_.Continue();
  EXPECT_FALSE(player_.reversed);
  EXPECT_DOUBLE_EQ(player_.elapsed, 20);
  EXPECT_EQ(player_.endValue, 30) << "the start the reversal ran to";
  RunTo(clock_, now_, 110);
  EXPECT_EQ(got_.completions, 0);
  RunTo(clock_, now_, 120);
  EXPECT_EQ(player_.currentValue, 30);
  EXPECT_EQ(got_.completions, 1);
}

// A fresh player (as the control animator makes them) reversed from its end plays the whole
// way back; one that is not fresh is already there.
TEST_F(AnimationRuns, ReversingAFreshPlayerPlaysTheWholeRunBack) {
  for (bool fresh : {true, false}) {
    SCOPED_TRACE(fresh ? "fresh" : "not fresh");
    got_ = {};
    player_.startValue = 0;
    player_.endValue = 100;
    player_.currentValue = 100;
    player_.elapsed = 0;
    player_.reversed = false;
    player_.fresh = fresh;
    player_.ReverseContinue();
    EXPECT_FALSE(player_.fresh);
    if (!fresh) {
      EXPECT_EQ(got_.completions, 1);
      EXPECT_EQ(player_.currentValue, 0);
      continue;
    }
    RunTo(clock_, now_, now_ + 50);
    EXPECT_GT(player_.currentValue, 0);
    EXPECT_EQ(got_.completions, 0);
    RunTo(clock_, now_, now_ + 50);
    EXPECT_EQ(player_.currentValue, 0);
    EXPECT_EQ(got_.completions, 1);
  }
}

TEST_F(AnimationRuns, ACompletionCallbackMayStartTheNextRun) {
  int runs = 0;
  player_.completionCallback = [&] {
    if (++runs == 1) {
      std::swap(player_.startValue, player_.endValue);
      player_.Start();
    }
  };
  player_.Start();
  RunTo(clock_, now_, 100);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(player_.playing) << "the second run goes on";
  RunTo(clock_, now_, 200);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(player_.currentValue, 0);
}

// A scroll clamped at its end stops and resets its line animation from the last frame: the
// reset run is over, and its completion callback is not called.
TEST_F(AnimationRuns, ARunResetByItsLastFrameDoesNotComplete) {
  player_.frameCallback = [&](int32_t value) {
    got_.frames.push_back(value);
    if (value == 100) player_.StopAndReset();
  };
  player_.Start();
  RunTo(clock_, now_, 200);
  EXPECT_EQ(got_.EndFrames(100), 1);
  EXPECT_EQ(got_.completions, 0);
  EXPECT_FALSE(player_.playing);
}

TEST(AnimationCompletion, ACallbackThatDestroysThePlayerEndsTheRunQuietly) {
  platform::testing::ManualClock clock;
  auto player = std::make_unique<ui::AnimationPlayer>();
  player->startValue = 0;
  player->endValue = 10;
  player->totalTime = 20;
  int frames = 0;
  player->frameCallback = [&](int32_t) { ++frames; };
  player->completionCallback = [&] { player.reset(); };
  player->Start();
  uitest::AdvanceAndPoll(clock, 100ms, 10ms);
  EXPECT_EQ(player, nullptr);
  EXPECT_GT(frames, 0);
}

// Curves without a duration: a linear move without a speed (the total time -1 of a reset)
// and factors of the wrong sign. Each jumps to the end value and completes at once, also
// without a frame callback, and leaves the total time to be derived by a later run.
TEST(AnimationCompletion, ACurveWithoutDurationJumpsToTheEndAndCompletes) {
  struct Case {
    std::string name;
    double speedUpRatio, slowDownRatio, speedUpFactor, slowDownFactor;
    bool withFrames;
  } cases[] = {
      {"linear without speed", 0, 0, 0, 0, true},
      {"linear without speed or frame callback", 0, 0, 0, 0, false},
      {"negative speed-up factor", 0.3, 0.7, -0.015, 0, true},
      {"positive slow-down factor", 0, 0.5, 0, 0.012, true},
      {"no factors", 0.3, 0.7, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::ManualClock clock;
    ui::AnimationPlayer player;
    player.Reset();
    player.startValue = 10;
    player.endValue = 60;
    player.speedUpRatio = c.speedUpRatio;
    player.slowDownRatio = c.slowDownRatio;
    player.SetSpeedUpFactor(c.speedUpFactor);
    player.SetSlowDownFactor(c.slowDownFactor);
    Deliveries got;
    Record(player, got);
    if (!c.withFrames) player.frameCallback = nullptr;
    player.Start();
    EXPECT_EQ(got.completions, 1);
    EXPECT_EQ(player.currentValue, 60);
    EXPECT_FALSE(player.playing);
    EXPECT_EQ(got.frames, c.withFrames ? std::vector<int32_t>{60} : std::vector<int32_t>{});
    EXPECT_EQ(player.totalTime, -1);
    uitest::AdvanceAndPoll(clock, 50ms, 10ms);
    EXPECT_EQ(got.completions, 1);
  }
  // A later run of the same player with a speed animates again.
  platform::testing::ManualClock clock;
  ui::AnimationPlayer player;
  player.startValue = 0;
  player.endValue = 100;
  player.Start();
  player.constantSpeed = 2;
  player.startValue = 0;
  player.Start();
  EXPECT_EQ(player.totalTime, 50);
  uitest::AdvanceAndPoll(clock, 20ms, 10ms);
  EXPECT_EQ(player.currentValue, 40);
}

// Values far apart do not overflow the frame interval or the curve.
TEST(AnimationCompletion, TheWholeIntRangeIsOneRun) {
  platform::testing::ManualClock clock;
  ui::AnimationPlayer player;
  player.startValue = INT32_MIN;
  player.endValue = INT32_MAX;
  player.totalTime = 100;
  Deliveries got;
  Record(player, got);
  player.Start();
  EXPECT_EQ(player.frameInterval, 1);
  uitest::AdvanceAndPoll(clock, 50ms, 10ms);
  EXPECT_NEAR(player.currentValue, 0, 2);
  uitest::AdvanceAndPoll(clock, 50ms, 10ms);
  EXPECT_EQ(player.currentValue, INT32_MAX);
  EXPECT_EQ(got.completions, 1);
}

}  // namespace
