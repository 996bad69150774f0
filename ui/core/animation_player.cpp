#include "ui/core/animation_player.h"

#include <windows.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "ui/core/timer_service.h"

namespace ui {
namespace {

int64_t CounterNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace

AnimationPlayerBase::~AnimationPlayerBase() {
  timerFlag_.Cancel();
  frameCallback = nullptr;
  completionCallback = nullptr;
}

void AnimationPlayerBase::Reset() {
  startValue = endValue = currentValue = 0;
  totalTime = -1;
  elapsed = 0;
  frameInterval = 0;
  lastCounter_ = counterFrequency_ = 0;
  playing = reversed = false;
}

void AnimationPlayerBase::Start() {
  timerFlag_.Cancel();
  elapsed = 0;
  reversed = false;
  Play();
}

void AnimationPlayerBase::Stop() { timerFlag_.Cancel(); }

// Start and end swap, the run begins at the current value and the elapsed time is mirrored.
void AnimationPlayerBase::TurnAround() {
  std::swap(startValue, endValue);
  startValue = currentValue;
  elapsed = totalTime - elapsed;
  if (elapsed < 0) elapsed = 0;
}

void AnimationPlayerBase::Continue() {
  timerFlag_.Cancel();
  if (reversed) TurnAround();
  reversed = false;
  Play();
  fresh = false;
}

void AnimationPlayerBase::ReverseContinue() {
  timerFlag_.Cancel();
  if (!reversed) TurnAround();
  if (fresh) elapsed = 0;
  reversed = true;
  Play();
  fresh = false;
}

void AnimationPlayerBase::Play() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  counterFrequency_ = frequency.QuadPart;
  lastCounter_ = CounterNow();
  playing = true;
  if (endValue == startValue) {
    Complete();
    return;
  }
  if (jumpToEnd_) {
    ReachEnd();
    return;
  }
  // 64-bit: the distance between two far-apart ints does not fit in one. A total time of -1
  // (nothing derived it) must not become a negative period.
  const int64_t distance = std::llabs(static_cast<int64_t>(endValue) - startValue);
  frameInterval = static_cast<int32_t>(std::max<int64_t>(1, totalTime / distance));
  // The frame callback may destroy the player's owner, and with it the player.
  std::weak_ptr<zbase::WeakFlag> self = ShareWeakFlag();
  Tick();
  if (self.expired() || !playing) return;
  TimerService::Instance().AddTimer(timerFlag_.ShareWeakFlag(), BindWeak([this] { Tick(); }),
                                    static_cast<uint32_t>(frameInterval), -1);
}

void AnimationPlayerBase::Tick() {
  const int64_t now = CounterNow();
  if (counterFrequency_ > 0) {
    elapsed += static_cast<double>(now - lastCounter_) * 1000.0 / static_cast<double>(counterFrequency_);
  }
  lastCounter_ = now;
  const int32_t value = GetCurrentValue();
  if (!frameCallback) {
    currentValue = value;
    return;
  }
  const bool reachedEnd = (endValue > startValue && value >= endValue) || (endValue < startValue && value <= endValue);
  if (reachedEnd) {
    ReachEnd();
    return;
  }
  if (value != currentValue) {
    currentValue = value;
    frameCallback(value);
  }
}

void AnimationPlayerBase::ReachEnd() {
  std::weak_ptr<zbase::WeakFlag> self = ShareWeakFlag();
  if (frameCallback) {
    frameCallback(endValue);
    // The last frame may have stopped and reset the run (a scroll clamped at its end does):
    // a reset run has nothing left to complete.
    if (self.expired() || !playing) return;
  }
  currentValue = endValue;
  Complete();
}

// The run is over before the completion callback runs, so a callback that starts the player
// again keeps its new run.
void AnimationPlayerBase::Complete() {
  timerFlag_.Cancel();
  playing = false;
  if (!completionCallback) return;
  std::function<void()> callback = completionCallback;  // it may replace itself or die
  callback();
}

void AnimationPlayerBase::StopAndReset() {
  timerFlag_.Cancel();
  Reset();
}

AnimationPlayer::AnimationPlayer() = default;
AnimationPlayer::~AnimationPlayer() = default;

void AnimationPlayer::Reset() {
  AnimationPlayerBase::Reset();
  speedUpRatio = slowDownRatio = speedUpFactor = slowDownFactor = 0;
  speedUpTime = constantTime = slowDownTime = constantSpeed = slowDownStartSpeed = 0;
  maxTotalTime = 1000000;
}

void AnimationPlayer::Play() {
  jumpToEnd_ = !PrepareCurve();
  AnimationPlayerBase::Play();
}

bool AnimationPlayer::PrepareCurve() {
  const double distance = std::abs(static_cast<double>(endValue) - startValue);
  const double p1 = speedUpRatio;
  const double p3 = slowDownRatio;
  if (p1 == 0 && p3 == 0) {
    if (totalTime == -1) {
      // Without a speed there is no duration to derive: the move is made at once, and the
      // total time stays underived for a later run that has a speed.
      if (!(constantSpeed > 0)) return false;
      const double derived = distance / constantSpeed;
      totalTime = derived < maxTotalTime ? static_cast<int32_t>(derived) : maxTotalTime;
    } else if (totalTime > 0) {
      constantSpeed = distance / totalTime;
    }
    constantTime = totalTime;
    return true;
  }
  bool derive = totalTime == -1;
  for (;;) {
    const double t = totalTime;
    if (!derive) {
      if (p1 != 0) {
        speedUpFactor = distance / ((2 * (1 - p1 - p3) * p1 + p1 * p1 + p3 * p1) * t * t);
      } else if (p3 != 0) {
        slowDownFactor = -distance / ((2 * (1 - p1 - p3) * p3 + p3 * p3 + p3 * p1) * t * t);
      }
    }
    double peak = 0;
    if (speedUpFactor != 0 && p1 != 0) {
      peak = speedUpFactor * p1;
      if (p3 != 0) slowDownFactor = -speedUpFactor * p1 / p3;
    } else if (slowDownFactor != 0 && p3 != 0) {
      peak = -slowDownFactor * p3;
      if (p1 != 0) speedUpFactor = peak / p1;
    }
    if (derive) {
      const double radicand = distance / (speedUpFactor * p1 * p1 + 2 * (1 - p1 - p3) * peak - p3 * slowDownFactor * p3);
      // Factors of the wrong sign (or none) give no duration: no animation, the value jumps
      // to its end, and the total time stays underived for a later run with usable factors.
      if (!std::isfinite(radicand) || radicand < 0) return false;
      const double derived = std::sqrt(radicand);
      derive = false;
      // Compared before the conversion: a duration beyond the int range cannot be converted.
      if (derived > maxTotalTime) {
        totalTime = maxTotalTime;
        continue;
      }
      totalTime = static_cast<int32_t>(derived);
    }
    const double total = totalTime;
    constantSpeed = slowDownStartSpeed = 2 * peak * total;
    speedUpTime = total * p1;
    slowDownTime = total * p3;
    constantTime = total - total * p1 - total * p3;
    return true;
  }
}

int32_t AnimationPlayer::GetCurrentValue() {
  const double t = elapsed;
  if (t >= totalTime) return endValue;
  const double a = speedUpFactor;
  const double t1 = speedUpTime;
  const double t2 = constantTime;
  double covered;
  if (t <= t1) {
    covered = a * t * t;
  } else if (t <= t1 + t2) {
    covered = (t - t1) * constantSpeed + a * t1 * t1;
  } else {
    const double u = t - t1 - t2;
    covered = a * t1 * t1 + t2 * constantSpeed + slowDownFactor * u * u + u * slowDownStartSpeed;
  }
  // Kept within the distance before the conversion, so factors an owner set by hand cannot
  // make it overflow; a value at or past the end completes the run.
  const double distance = std::abs(static_cast<double>(endValue) - startValue);
  if (!(covered >= 0)) covered = 0;
  if (covered > distance) covered = distance;
  const int64_t s = static_cast<int64_t>(covered);
  return static_cast<int32_t>(endValue > startValue ? startValue + s : startValue - s);
}

}  // namespace ui
