// Moves one integer from a start value to an end value over time on the UI thread's timer
// service, calling a frame callback with each new value and a completion callback at the end.
// A run can be stopped, continued and reversed from where it stands. AnimationPlayer adds the
// curve every fade, slide and animated scroll uses: a quadratic speed-up, a constant phase and
// a quadratic slow-down, with the total time given or derived from the distance.
//
// UI thread only. Elapsed time comes from the performance counter, so a late or merged frame
// does not stretch the run.
#pragma once

#include <cstdint>
#include <functional>

#include "base/weak_callback.h"

namespace ui {

class AnimationPlayerBase : public virtual zbase::SupportWeakCallback {
 public:
  AnimationPlayerBase() = default;
  // Cancels the timer and releases both callbacks: no further frame is delivered.
  virtual ~AnimationPlayerBase();

  virtual void Reset();
  virtual void Start();
  // Cancels the timer; the values stay, so the run can be continued.
  virtual void Stop();
  virtual void Continue();
  virtual void ReverseContinue();
  virtual void Play();
  virtual int32_t GetCurrentValue() = 0;

  void Tick();
  void Complete();
  void StopAndReset();

  // Set by the owner before a run; nothing validates them.
  int32_t startValue = 0;
  int32_t endValue = 0;
  int32_t currentValue = 0;
  int32_t totalTime = -1;  // milliseconds; -1: derived by AnimationPlayer
  double elapsed = 0;      // milliseconds
  int32_t frameInterval = 0;
  bool fresh = false;
  bool playing = false;
  bool reversed = false;
  std::function<void(int32_t)> frameCallback;
  std::function<void()> completionCallback;

 protected:
  int64_t lastCounter_ = 0;
  int64_t counterFrequency_ = 0;
  zbase::WeakCallbackFlag timerFlag_;
  // Set by a player whose curve has no duration: Play then ends the run at once.
  bool jumpToEnd_ = false;

 private:
  void TurnAround();
  // The frame callback gets the end value, the run completes, the current value is the end.
  void ReachEnd();
};

class AnimationPlayer : public AnimationPlayerBase {
 public:
  AnimationPlayer();
  ~AnimationPlayer() override;

  void Reset() override;
  void Play() override;
  int32_t GetCurrentValue() override;
  virtual void SetSpeedUpFactor(double factor) { speedUpFactor = factor; }
  virtual void SetSlowDownFactor(double factor) { slowDownFactor = factor; }

  double speedUpRatio = 0;
  double slowDownRatio = 0;
  double speedUpFactor = 0;
  double slowDownFactor = 0;
  double speedUpTime = 0;
  double constantTime = 0;
  double slowDownTime = 0;
  double constantSpeed = 0;
  double slowDownStartSpeed = 0;
  int32_t maxTotalTime = 1000000;

 private:
  // Derives the missing factors and the total time; false when the curve has no duration
  // (no speed, or factors of the wrong sign), so the run jumps to its end.
  bool PrepareCurve();
};

}  // namespace ui
