/*
 * Chooses and draws the colour or image for a control's state, falling back to another state where
 * the wanted one has nothing set. Both Paint methods first check the owner's hot fade: while it
 * exists, Normal and Hot are drawn as a blend driven by the owner's hotAlpha, and other states
 * take the plain path. Images are drawn through the owner, colours straight on the render context.
 * StateImageGroups keeps one StateImageSet per group number and hands the same owner to each.
 */
#include "ui/core/state_images.h"

#include "ui/core/control.h"
#include "ui/core/render/render_context.h"

namespace ui {
namespace {

bool HasHotFade(const Control* owner) { return owner && owner->animator.Player(FadeKind::Hot); }

bool IsNormalOrHot(ControlState state) { return state == ControlState::Normal || state == ControlState::Hot; }

}  // namespace

// A missing state yields a shared empty string, so the returned reference is valid either way and
// Has treats "not set" and "set to empty" alike.
const std::wstring& StateColorSet::Get(ControlState state) const {
  static const std::wstring kNone;
  auto found = colors_.find(state);
  return found == colors_.end() ? kNone : found->second;
}

void StateColorSet::Paint(IRenderContext* context, const RECT& rect, ControlState state) const {
  // Without a hot colour there is nothing to blend, so the plain path below draws the normal
  // colour.
  if (HasHotFade(owner_) && IsNormalOrHot(state) && Has(ControlState::Hot)) {
    context->DrawColorByName(rect, Get(ControlState::Normal), 255);
    if (owner_->hotAlpha >= 1) {
      context->DrawColorByName(rect, Get(ControlState::Hot), static_cast<uint8_t>(owner_->hotAlpha));
    }
    return;
  }
  std::wstring color = Get(ControlState::Normal);
  // Pushed falls back to the hot colour and then to the normal one; Hot and Disabled fall straight
  // back to normal.
  if (state == ControlState::Pushed) {
    if (Has(ControlState::Pushed)) {
      color = Get(ControlState::Pushed);
    } else if (Has(ControlState::Hot)) {
      color = Get(ControlState::Hot);
    }
  } else if (state == ControlState::Hot && Has(ControlState::Hot)) {
    color = Get(ControlState::Hot);
  } else if (state == ControlState::Disabled && Has(ControlState::Disabled)) {
    color = Get(ControlState::Disabled);
  }
  if (!color.empty()) context->DrawColorByName(rect, color, 255);
}

ImageRef* StateImageSet::Find(ControlState state) {
  auto found = images_.find(state);
  return found == images_.end() ? nullptr : &found->second;
}

bool StateImageSet::HasImage(ControlState state) const {
  auto found = images_.find(state);
  return found != images_.end() && !found->second.spec.imageName.empty();
}

// An entry can exist without an image name, so HasImage decides here rather than Find alone.
ImageRef* StateImageSet::SizingImage() {
  for (ControlState state : {ControlState::Normal, ControlState::Hot, ControlState::Pushed, ControlState::Disabled}) {
    if (HasImage(state)) return Find(state);
  }
  return nullptr;
}

void StateImageSet::ClearCache() {
  for (auto& [state, image] : images_) image.ReleaseData();
}

void StateImageSet::Paint(IRenderContext* context, ControlState state, const std::wstring& modify) {
  if (!owner_) return;
  if (HasHotFade(owner_) && IsNormalOrHot(state)) {
    // The fade's progress from 0 to 1. With hotAlpha 128, h is about 0.502, so a normal fade of
    // 100 and a hot fade of 200 give 150 for a shared picture.
    const double h = owner_->hotAlpha / 255.0;
    ImageRef* normal = Find(ControlState::Normal);
    ImageRef* hot = Find(ControlState::Hot);
    if (normal && hot && HasImage(ControlState::Normal) && HasImage(ControlState::Hot) &&
        normal->spec.imageName == hot->spec.imageName && RectsEqual(normal->spec.source, hot->spec.source)) {
      // One picture whose opacity moves from the normal fade to the hot one.
      const int32_t fade = static_cast<int32_t>((1 - h) * normal->spec.fade + h * hot->spec.fade);
      owner_->DrawImage(context, *hot, modify, fade);
      return;
    }
    // Different pictures are layered: normal at its own fade, then hot over it, scaled by the
    // progress.
    if (normal) owner_->DrawImage(context, *normal, modify);
    if (hot) owner_->DrawImage(context, *hot, modify, static_cast<int32_t>(hot->spec.fade * h));
    return;
  }
  ControlState shown = state;
  // The test is on the attribute string, not the image name. The 255 is written to the stored hot
  // reference, so it outlasts this paint.
  if (shown == ControlState::Pushed && !(Find(shown) && !Find(shown)->spec.attributeString.empty())) {
    shown = ControlState::Hot;
    if (ImageRef* hot = Find(ControlState::Hot)) hot->spec.fade = 255;
  }
  // This must follow the pushed step, so that Pushed can fall through Hot to Normal.
  if (shown == ControlState::Hot && !HasImage(ControlState::Hot)) shown = ControlState::Normal;
  if (shown == ControlState::Disabled && !HasImage(ControlState::Disabled)) shown = ControlState::Normal;
  if (ImageRef* image = Find(shown)) owner_->DrawImage(context, *image, modify);
}

StateImageGroups::StateImageGroups(Control* owner) : owner_(owner) {
  // Groups 0 to 3 exist from the start, so Group returns null just for other numbers that SetImage
  // has not yet added.
  for (int32_t group = 0; group <= 3; ++group) groups_.emplace(group, StateImageSet(owner));
}

void StateImageGroups::SetImage(int32_t group, ControlState state, const std::wstring& text) {
  auto found = groups_.find(group);
  if (found == groups_.end()) found = groups_.emplace(group, StateImageSet(owner_)).first;
  ImageRef& image = found->second[state];
  image.ReleaseData();
  image.spec.Reset();
  image.spec.Set(text);
}

StateImageSet* StateImageGroups::Group(int32_t group) {
  auto found = groups_.find(group);
  return found == groups_.end() ? nullptr : &found->second;
}

}  // namespace ui
