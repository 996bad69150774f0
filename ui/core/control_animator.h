// A control's fade animations, one player per kind, played together when the control is shown
// or hidden. The hot fade is played by the control's mouse handling instead.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "ui/core/animation_player.h"

namespace ui {

class Control;

enum class FadeKind : int32_t {
  Alpha = 1,
  Height = 2,
  Width = 3,
  Hot = 4,
  InOutXFromLeft = 5,
  InOutXFromRight = 6,
  InOutYFromTop = 7,
  InOutYFromBottom = 8,
};

class ControlAnimator {
 public:
  explicit ControlAnimator(Control* owner) : owner_(owner) {}

  // Each returns the new player, or null when disabling; enabling replaces (and deletes) a
  // player of the same kind, which then sends no further frame.
  AnimationPlayer* SetFadeAlpha(bool enable);
  AnimationPlayer* SetFadeHot(bool enable);
  AnimationPlayer* SetFadeWidth(bool enable);
  AnimationPlayer* SetFadeHeight(bool enable);
  AnimationPlayer* SetFadeInOutX(bool enable, bool fromRight);
  AnimationPlayer* SetFadeInOutY(bool enable, bool fromBottom);

  // Shows the owner and plays its fades forwards.
  void Appear();
  // Plays the fades backwards and hides the owner when the first one completes (at once
  // without fades).
  void Disappear();

  AnimationPlayer* Player(FadeKind kind) const;

 private:
  AnimationPlayer* Install(FadeKind kind, std::unique_ptr<AnimationPlayer> player);
  std::unique_ptr<AnimationPlayer> NewPlayer(int32_t start, int32_t end, int32_t totalTime);

  Control* owner_;
  std::map<FadeKind, std::unique_ptr<AnimationPlayer>> players_;
};

}  // namespace ui
