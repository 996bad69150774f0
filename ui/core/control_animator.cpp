/*
 * Sets up a control's fades and plays them when it is shown or hidden. Each SetFade method builds
 * a player whose frame callback writes one property of the owner, and stores it in players_ under
 * its kind, where Appear and Disappear look it up. Forward play leads to the shown look, and
 * hiding runs the same player backwards. A kind that was not enabled has no player and is skipped.
 */
#include "ui/core/control_animator.h"

#include "ui/core/control.h"

namespace ui {
namespace {

constexpr double kSpeedUpRatio = 0.3;
constexpr double kSlowDownRatio = 0.7;
constexpr int32_t kFadeMilliseconds = 250;
constexpr double kSizeSpeedUpFactor = 0.00084;
constexpr double kSlideSpeedUpFactor = 0.006;
constexpr int32_t kMinimumSlide = 100;
constexpr SIZE kUnlimited = {999999, 999999};

// Shown and hidden together, in this order; the hot fade is the mouse handling's.
constexpr FadeKind kShowHideKinds[] = {FadeKind::Alpha,         FadeKind::Width,          FadeKind::Height,
                                       FadeKind::InOutXFromLeft, FadeKind::InOutXFromRight, FadeKind::InOutYFromTop,
                                       FadeKind::InOutYFromBottom};

}  // namespace

// The alpha and hot fades pass a duration; the size and slide fades pass -1 and set a speed-up
// factor on the player instead.
std::unique_ptr<AnimationPlayer> ControlAnimator::NewPlayer(int32_t start, int32_t end, int32_t totalTime) {
  auto player = std::make_unique<AnimationPlayer>();
  player->startValue = start;
  player->endValue = end;
  player->totalTime = totalTime;
  player->speedUpRatio = kSpeedUpRatio;
  player->slowDownRatio = kSlowDownRatio;
  player->fresh = true;
  return player;
}

// The map owns the player, so the returned pointer is good only until the same kind is enabled
// again or disabled.
AnimationPlayer* ControlAnimator::Install(FadeKind kind, std::unique_ptr<AnimationPlayer> player) {
  AnimationPlayer* installed = player.get();
  players_[kind] = std::move(player);
  return installed;
}

AnimationPlayer* ControlAnimator::Player(FadeKind kind) const {
  auto found = players_.find(kind);
  return found == players_.end() ? nullptr : found->second.get();
}

AnimationPlayer* ControlAnimator::SetFadeAlpha(bool enable) {
  if (!enable) {
    players_.erase(FadeKind::Alpha);
    // A fade may have stopped halfway, so the owner is made opaque again.
    owner_->SetAlpha(255);
    return nullptr;
  }
  auto player = NewPlayer(0, 255, kFadeMilliseconds);
  player->frameCallback = owner_->BindWeak([owner = owner_](int32_t value) { owner->SetAlpha(value); });
  // The owner turns transparent at once, before the player is started.
  owner_->SetAlpha(0);
  return Install(FadeKind::Alpha, std::move(player));
}

AnimationPlayer* ControlAnimator::SetFadeHot(bool enable) {
  if (!enable) {
    players_.erase(FadeKind::Hot);
    return nullptr;
  }
  auto player = NewPlayer(0, 255, kFadeMilliseconds);
  player->frameCallback = owner_->BindWeak([owner = owner_](int32_t value) { owner->SetHotAlpha(value); });
  return Install(FadeKind::Hot, std::move(player));
}

AnimationPlayer* ControlAnimator::SetFadeWidth(bool enable) {
  if (!enable) {
    players_.erase(FadeKind::Width);
    return nullptr;
  }
  // The target is the width measured now; the huge limit keeps the available space from cutting
  // it.
  auto player = NewPlayer(0, owner_->MeasureSize(kUnlimited).cx, -1);
  player->SetSpeedUpFactor(kSizeSpeedUpFactor);
  player->frameCallback =
      owner_->BindWeak([owner = owner_](int32_t value) { owner->SetFixedWidth(value, true, false); });
  return Install(FadeKind::Width, std::move(player));
}

AnimationPlayer* ControlAnimator::SetFadeHeight(bool enable) {
  if (!enable) {
    players_.erase(FadeKind::Height);
    return nullptr;
  }
  auto player = NewPlayer(0, owner_->MeasureSize(kUnlimited).cy, -1);
  player->SetSpeedUpFactor(kSizeSpeedUpFactor);
  player->frameCallback = owner_->BindWeak([owner = owner_](int32_t value) { owner->SetFixedHeight(value, false); });
  return Install(FadeKind::Height, std::move(player));
}

AnimationPlayer* ControlAnimator::SetFadeInOutX(bool enable, bool fromRight) {
  const FadeKind kind = fromRight ? FadeKind::InOutXFromRight : FadeKind::InOutXFromLeft;
  if (!enable) {
    players_.erase(kind);
    return nullptr;
  }
  int32_t width = owner_->MeasureSize(kUnlimited).cx;
  // A control that measures 0 slides by 100 instead of not at all. With a width of 200 the offset
  // runs from 200 to 0, or from -200 to 0 with fromRight.
  if (width < 1) width = kMinimumSlide;
  auto player = NewPlayer(fromRight ? -width : width, 0, -1);
  player->SetSpeedUpFactor(kSlideSpeedUpFactor);
  player->frameCallback = owner_->BindWeak([owner = owner_](int32_t value) { owner->SetInOutOffsetX(value); });
  return Install(kind, std::move(player));
}

AnimationPlayer* ControlAnimator::SetFadeInOutY(bool enable, bool fromBottom) {
  const FadeKind kind = fromBottom ? FadeKind::InOutYFromBottom : FadeKind::InOutYFromTop;
  if (!enable) {
    players_.erase(kind);
    return nullptr;
  }
  int32_t height = owner_->MeasureSize(kUnlimited).cy;
  if (height < 1) height = kMinimumSlide;
  auto player = NewPlayer(fromBottom ? -height : height, 0, -1);
  player->SetSpeedUpFactor(kSlideSpeedUpFactor);
  player->frameCallback = owner_->BindWeak([owner = owner_](int32_t value) { owner->SetInOutOffsetY(value); });
  return Install(kind, std::move(player));
}

void ControlAnimator::Appear() {
  owner_->SetVisible(true);
  for (FadeKind kind : kShowHideKinds) {
    if (AnimationPlayer* player = Player(kind)) {
      // Replaces the hiding callback an earlier Disappear may have left, which would hide the
      // owner again at the end of the forward play.
      player->completionCallback = [] {};
      player->Continue();
    }
  }
}

void ControlAnimator::Disappear() {
  bool any = false;
  for (FadeKind kind : kShowHideKinds) {
    if (AnimationPlayer* player = Player(kind)) {
      any = true;
      // Each player gets this callback, so the first fade to finish hides the owner; later calls
      // find it hidden and return early in SetVisible.
      player->completionCallback = owner_->BindWeak([owner = owner_] { owner->SetVisible(false); });
      player->ReverseContinue();
    }
  }
  // The hot fade is not in kShowHideKinds, so a control with only that one is hidden at once.
  if (!any) owner_->SetVisible(false);
}

}  // namespace ui
