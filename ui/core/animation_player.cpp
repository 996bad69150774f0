#include "ui/core/animation_player.h"

#include <windows.h>

#include <cmath>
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
  frameInterval = totalTime / std::abs(endValue - startValue);
  if (frameInterval == 0) frameInterval = 1;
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
    std::weak_ptr<zbase::WeakFlag> self = ShareWeakFlag();
    frameCallback(endValue);
    if (self.expired()) return;
    Complete();
    if (self.expired()) return;
    currentValue = endValue;
    return;
  }
  if (value != currentValue) {
    currentValue = value;
    frameCallback(value);
  }
}

void AnimationPlayerBase::Complete() {
  std::weak_ptr<zbase::WeakFlag> self = ShareWeakFlag();
  if (completionCallback) {
    std::function<void()> callback = completionCallback;  // it may replace itself or die
    callback();
    if (self.expired()) return;
  }
  timerFlag_.Cancel();
  playing = false;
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
  PrepareCurve();
  AnimationPlayerBase::Play();
}

void AnimationPlayer::PrepareCurve() {
  const double distance = std::abs(static_cast<double>(endValue) - startValue);
  const double p1 = speedUpRatio;
  const double p3 = slowDownRatio;
  if (p1 == 0 && p3 == 0) {
    if (totalTime == -1) {
      totalTime = constantSpeed > 0 ? static_cast<int32_t>(distance / constantSpeed) : 0;
    } else if (totalTime > 0) {
      constantSpeed = distance / totalTime;
    }
    constantTime = totalTime;
    return;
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
      // Factors of the wrong sign give no usable duration: the run then ends at once.
      const double derived = std::isfinite(radicand) && radicand > 0 ? std::sqrt(radicand) : 0;
      derive = false;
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
    return;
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
  const int32_t s = static_cast<int32_t>(covered);
  return endValue > startValue ? startValue + s : startValue - s;
}

}  // namespace ui
