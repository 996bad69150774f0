/*
 * Places the parts of a bar from its range and position, turns presses and drags into scrolling,
 * and paints the result. SetPosition is the geometry step: a change of range, position or button
 * visibility runs it again through PlaceParts, and hit tests and painting read the rectangles it
 * leaves. A press marks a part as Pushed and starts a timer, and OnRepeatTick reads the part
 * states to decide what to repeat. With an owner box the scroll request goes to the box, which
 * moves the bar back through SetScrollPos, so the two stay in step.
 */
#include "ui/controls/scroll_bar.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "ui/controls/scrollable_box.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/image_spec.h"
#include "ui/core/render/render_context.h"
#include "ui/core/timer_service.h"
#include "ui/core/window.h"

namespace ui {
namespace {

const RECT kEmptyRect = {0, 0, 0, 0};

int32_t ScaledInt(const std::wstring& value) { return DpiScale::Instance().ScaleInt(ParseLayoutInt(value)); }

// Releases the loaded data before the spec changes, so that data of the old text does not stay
// with the new one.
void ReplaceImage(StateImageSet& images, ControlState state, const std::wstring& text) {
  ImageRef& image = images[state];
  image.ReleaseData();
  image.spec.Reset();
  image.spec.Set(text);
}

// Layout attribute names of the part images: a prefix and a state suffix.
bool ParseStateSuffix(const std::wstring& rest, ControlState& state) {
  // On false the state stays unassigned, so a caller may read it only after true.
  if (rest == L"normalimage") state = ControlState::Normal;
  else if (rest == L"hotimage") state = ControlState::Hot;
  else if (rest == L"pushedimage") state = ControlState::Pushed;
  else if (rest == L"disabledimage") state = ControlState::Disabled;
  else return false;
  return true;
}

}  // namespace

ScrollBar::ScrollBar()
    : bkImages_(this), button1Images_(nullptr), button2Images_(nullptr), thumbImages_(this), railImages_(nullptr) {
  // The bar starts out vertical: 16 across and 0 along. SetHorizontal takes the 0 to mean that no
  // thickness was set for the other direction.
  fixedWidth = kScrollBarDefaultSize;
  fixedHeight = 0;
  isFloat = true;
  buttonUpOnKillFocus = true;
}

// A bar can be destroyed during a held press, so the repeat must end with it.
ScrollBar::~ScrollBar() { repeatTimerFlag_.Cancel(); }

void ScrollBar::SetPosition(const RECT& rect) {
  Control::SetPosition(rect);
  const int32_t side = ButtonSide();
  // Along the bar: start, end and length; across it: the button side.
  const LONG start = horizontal_ ? rect.left : rect.top;
  const LONG end = horizontal_ ? rect.right : rect.bottom;
  const LONG across = horizontal_ ? rect.top : rect.left;
  const int64_t length = end - start;
  int64_t track = length;
  if (showButton1_) track -= side;
  if (showButton2_) track -= side;
  // Makes a rectangle from positions along and across the bar.
  auto make = [&](int64_t from, int64_t to, int64_t width) {
    return horizontal_ ? RECT{static_cast<LONG>(from), across, static_cast<LONG>(to), static_cast<LONG>(across + width)}
                       : RECT{across, static_cast<LONG>(from), static_cast<LONG>(across + width), static_cast<LONG>(to)};
  };
  // The normal case needs a track longer than a button's side. A hidden button gets an empty
  // rectangle at its end of the bar, so the track's limits can be read from the button rectangles
  // either way.
  if (side < track) {
    button1Rect_ = showButton1_ ? make(start, start + side, side) : make(start, start, 0);
    button2Rect_ = showButton2_ ? make(end - side, end, side) : make(end, end, 0);
    const int64_t trackStart = horizontal_ ? button1Rect_.right : button1Rect_.bottom;
    const int64_t trackEnd = horizontal_ ? button2Rect_.left : button2Rect_.top;
    if (range_ > 0) {
      // The thumb gets the share of the track that the view has of the content, with the bar's
      // length standing for the view. A length of 200 with two buttons of 16 leaves a track of
      // 168, and a range of 200 gives 200 * 168 / 400 = 84. At position 100 the thumb then starts
      // at 16 + (168 - 84) * 100 / 200 = 58.
      const int64_t thumbLength = std::max<int64_t>(thumbMinLength_, length * track / (length + range_));
      int64_t top = trackStart + (track - thumbLength) * position_ / range_;
      int64_t bottom = top + thumbLength;
      if (bottom > trackEnd) {
        bottom = trackEnd;
        top = bottom - thumbLength;
      }
      thumbRect_ = make(top, bottom, side);
    } else {
      // With nothing to scroll the thumb fills the track. The branch also keeps a zero range out
      // of the division above.
      thumbRect_ = make(trackStart, trackEnd, side);
    }
    return;
  }
  // No room for a track: the buttons share the length and there is no thumb.
  const int64_t share = std::min<int64_t>(side, length / 2);
  // A bar 20 long with a button side of 16 gives a share of min(16, 10) = 10, so the buttons meet
  // without overlapping.
  button1Rect_ = showButton1_ ? make(start, start + share, side) : make(start, start, 0);
  button2Rect_ = showButton2_ ? make(end - share, end, side) : make(end, end, 0);
  // The empty rectangle tells PressAt not to page and Paint not to draw a thumb or grip.
  thumbRect_ = kEmptyRect;
}

void ScrollBar::SetVisible(bool value) {
  if (value == visible) return;
  // The effective visibility is read before the flag changes, so that a change that makes no
  // visible difference causes no layout.
  const bool wasVisible = IsVisible();
  visible = value;
  if (!value && window && window->GetFocusControl() == this) window->SetFocusControl(nullptr);
  // Only the bar itself: it floats over its box, whose content does not change.
  if (IsVisible() != wasVisible) RelayoutSelf();
}

void ScrollBar::SetEnabled(bool value) {
  if (value != enabled) {
    enabled = value;
    if (value) {
      state = ControlState::Normal;
      hotAlpha = 0;
    } else {
      state = ControlState::Disabled;
    }
    Invalidate();
  }
  // Runs even when the flag did not change, so a call during a press also clears the Pushed state
  // that OnRepeatTick reads.
  SetPartStates(value ? ControlState::Normal : ControlState::Disabled);
}

void ScrollBar::RequestFocus() {
  // Focus goes to the box, so that keys reach the control that scrolls.
  if (ownerBox_) {
    ownerBox_->RequestFocus();
    return;
  }
  Control::RequestFocus();
}

void ScrollBar::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  struct Images {
    const wchar_t* prefix;
    void (ScrollBar::*set)(ControlState, const std::wstring&);
  };
  static const Images kImages[] = {{L"button1", &ScrollBar::SetButton1StateImage},
                                   {L"button2", &ScrollBar::SetButton2StateImage},
                                   {L"thumb", &ScrollBar::SetThumbStateImage},
                                   {L"rail", &ScrollBar::SetRailStateImage},
                                   {L"bk", &ScrollBar::SetBkStateImage}};
  // Part images are tried first, but a prefix alone does not claim a name: thumbminlength starts
  // with thumb, yet minlength is no state suffix, so the name goes on to the chain below.
  for (const Images& images : kImages) {
    const std::wstring prefix = images.prefix;
    ControlState state;
    if (name.compare(0, prefix.size(), prefix) == 0 && ParseStateSuffix(name.substr(prefix.size()), state)) {
      (this->*images.set)(state, value);
      return;
    }
  }
  if (name == L"hor") {
    SetHorizontal(value == L"true");
  } else if (name == L"linesize") {
    lineSize_ = ScaledInt(value);
  } else if (name == L"thumbminlength") {
    thumbMinLength_ = ScaledInt(value);
  } else if (name == L"range") {
    SetScrollRange(ParseLayoutInt(value));
  } else if (name == L"value") {
    // The value is cut to the range in force now, so the range has to be set first. With the
    // starting range of 100, a value of 150 given before a range of 300 ends as 100.
    SetScrollPos(ParseLayoutInt(value));
  } else if (name == L"showbutton1") {
    showButton1_ = value == L"true";
    PlaceParts();
  } else if (name == L"showbutton2") {
    showButton2_ = value == L"true";
    PlaceParts();
  } else if (name == L"autohidescroll") {
    autoHide_ = value == L"true";
  } else {
    Control::ApplyAttribute(name, value);
  }
}

void ScrollBar::SetScrollRange(int64_t range) {
  if (range == range_) return;
  range_ = std::max<int64_t>(range, 0);
  // A smaller range can pull the position down. ScrollableBox::ProcessScrollBar compares the
  // position before and after the call to notice this.
  position_ = std::min(position_, range_);
  if (range_ == 0) {
    // Hides through the base class, past this class's own SetVisible. In the other direction an
    // auto-hide bar that gains a range stays hidden here and is shown when the mouse enters the
    // box.
    Control::SetVisible(false);
  } else if (!autoHide_ && !IsVisible()) {
    SetVisibleAnimated(true);
  }
  PlaceParts();
}

void ScrollBar::SetScrollPos(int64_t value) {
  if (value == position_) return;
  position_ = std::clamp<int64_t>(value, 0, range_);
  PlaceParts();
}

void ScrollBar::SetHorizontal(bool value) {
  if (value == horizontal_) return;
  horizontal_ = value;
  // The thickness changes sides only where the new side is still 0, so a size set earlier is kept.
  // A fresh bar of 16 by 0 becomes 0 by 16.
  if (!value && fixedWidth == 0) {
    fixedWidth = kScrollBarDefaultSize;
    fixedHeight = 0;
  }
  if (value && fixedHeight == 0) {
    fixedHeight = kScrollBarDefaultSize;
    fixedWidth = 0;
  }
  if (ownerBox_) {
    ownerBox_->Relayout();
  } else {
    RelayoutAncestor();
  }
}

void ScrollBar::SetButton1StateImage(ControlState s, const std::wstring& text) {
  ReplaceImage(button1Images_, s, text);
  Invalidate();
}

void ScrollBar::SetButton2StateImage(ControlState s, const std::wstring& text) {
  ReplaceImage(button2Images_, s, text);
  Invalidate();
}

void ScrollBar::SetThumbStateImage(ControlState s, const std::wstring& text) {
  ReplaceImage(thumbImages_, s, text);
  Invalidate();
}

void ScrollBar::SetRailStateImage(ControlState s, const std::wstring& text) {
  ReplaceImage(railImages_, s, text);
  Invalidate();
}

void ScrollBar::SetBkStateImage(ControlState s, const std::wstring& text) {
  ReplaceImage(bkImages_, s, text);
  Invalidate();
}

void ScrollBar::SetPartStates(ControlState value) {
  button1State_ = button2State_ = thumbState_ = value;
}

void ScrollBar::HandleEvent(EventArgs& event) {
  switch (event.kind) {
    case EventKind::ButtonDown:
    case EventKind::PointerDown:
    case EventKind::InternalDoubleClick:
      if (IsEnabled()) OnPress(event);
      return;
    case EventKind::MouseMove:
    case EventKind::PointerMove:
      // A captured move counts as a thumb drag; other moves go on to the ordinary mouse handling
      // below.
      if (HasMouseCapture()) {
        OnThumbDrag(event.mousePoint);
        return;
      }
      break;
    case EventKind::ButtonUp:
    case EventKind::PointerUp:
      OnRelease(event);
      return;
    case EventKind::InternalSetFocus:
    case EventKind::InternalKillFocus:
    case EventKind::InternalMenu:
      return;
    default:
      break;
  }
  // The wheel is left out, so that it scrolls the owner box while the pointer is over the bar.
  // Keys and other kinds the bar has no use for take the same way.
  const bool ownMouseKind = IsMouseEvent(event.kind) && event.kind != EventKind::ScrollWheel && AcceptsMouse();
  if (ownMouseKind || event.kind == EventKind::SetCursor || !ownerBox_) {
    Control::HandleEvent(event);
    return;
  }
  ownerBox_->DispatchEvent(event);
}

void ScrollBar::OnPress(EventArgs& event) {
  dragOffset_ = 0;
  repeatTicks_ = 0;
  // A second press (a double click) replaces the running repeat instead of adding one.
  repeatTimerFlag_.Cancel();
  TimerService::Instance().AddTimer(repeatTimerFlag_.ShareWeakFlag(), BindWeak([this] { OnRepeatTick(); }),
                                    kScrollRepeatMilliseconds, -1);
  const POINT point = event.mousePoint;
  // The part acts at once, and its Pushed state tells OnRepeatTick what to go on with. A press on
  // the rail sets no state, and the tick treats that as the remaining case.
  if (RectContains(button1Rect_, point)) {
    button1State_ = ControlState::Pushed;
    LineBackward();
  } else if (RectContains(button2Rect_, point)) {
    button2State_ = ControlState::Pushed;
    LineForward();
  } else if (RectContains(thumbRect_, point)) {
    thumbState_ = ControlState::Pushed;
    // Capture lets the drag go on outside the bar. Moves are measured from the point and position
    // saved here, not from the last move, so rounding errors do not add up.
    SetMouseCapture(true);
    dragStartPoint_ = point;
    dragStartPosition_ = position_;
  } else {
    PressAt(point);
  }
  Control::OnButtonDown(event);
}

void ScrollBar::PressAt(POINT point) {
  if (IsRectEmpty(thumbRect_)) return;
  const LONG along = horizontal_ ? point.x : point.y;
  // On the thumb itself neither branch runs, which ends the paging of a held rail press once the
  // thumb is under the pointer.
  if (along < (horizontal_ ? thumbRect_.left : thumbRect_.top)) {
    PageBackward();
  } else if (along >= (horizontal_ ? thumbRect_.right : thumbRect_.bottom)) {
    PageForward();
  }
}

void ScrollBar::OnThumbDrag(POINT point) {
  const int32_t side = ButtonSide();
  int64_t freeTrack = horizontal_ ? (position.right - position.left) - (thumbRect_.right - thumbRect_.left)
                                  : (position.bottom - position.top) - (thumbRect_.bottom - thumbRect_.top);
  if (showButton1_) freeTrack -= side;
  if (showButton2_) freeTrack -= side;
  // A thumb as long as the track or longer (the minimum thumb on a short bar) cannot move.
  if (freeTrack <= 0) return;
  const int64_t moved = horizontal_ ? point.x - dragStartPoint_.x : point.y - dragStartPoint_.y;
  // Turns pixels into scroll units. With a length of 200, a thumb of 84 and two buttons of 16 the
  // free track is 84, so a move of 21 in a range of 200 gives 21 * 200 / 84 = 50. The offset is
  // just stored here; the next tick applies it.
  dragOffset_ = moved * range_ / freeTrack;
}

void ScrollBar::OnRepeatTick() {
  ++repeatTicks_;
  // A drag is served before the delay check, so the thumb follows from the first tick on.
  if (thumbState_ == ControlState::Pushed) {
    const int64_t target = dragStartPosition_ + dragOffset_;
    if (ownerBox_) {
      const POINT current = ownerBox_->GetScrollPos();
      // The target may lie outside the range. This clamp protects the narrowing to 32 bits; the
      // box applies the range itself.
      const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX));
      ownerBox_->SetScrollPos(horizontal_ ? POINT{value, current.y} : POINT{current.x, value});
    } else {
      SetScrollPos(target);
    }
    return;
  }
  // With 6 ticks of 50 ms, a held button or rail repeats for the first time after about 300 ms and
  // then on each tick.
  if (repeatTicks_ < kScrollRepeatDelayTicks) return;
  if (button1State_ == ControlState::Pushed) {
    LineBackward();
  } else if (button2State_ == ControlState::Pushed) {
    LineForward();
  } else if (window && window->GetHWND()) {
    // A held rail pages towards the pointer until the thumb reaches it.
    POINT cursor{};
    GetCursorPos(&cursor);
    // The part rectangles are in window coordinates and the cursor in screen coordinates, so it is
    // converted before the test.
    ScreenToClient(window->GetHWND(), &cursor);
    PressAt(cursor);
  }
}

void ScrollBar::LineBackward() {
  if (!ownerBox_) {
    SetScrollPos(position_ - lineSize_);
  } else if (horizontal_) {
    ownerBox_->LineLeft();
  } else {
    ownerBox_->LineUp();
  }
}

void ScrollBar::LineForward() {
  if (!ownerBox_) {
    SetScrollPos(position_ + lineSize_);
  } else if (horizontal_) {
    ownerBox_->LineRight();
  } else {
    ownerBox_->LineDown();
  }
}

// Without an owner a page is the bar's whole length, buttons included, and SetScrollPos cuts it at
// the ends.
void ScrollBar::PageBackward() {
  if (!ownerBox_) {
    SetScrollPos(position_ - (horizontal_ ? position.right - position.left : position.bottom - position.top));
  } else if (horizontal_) {
    ownerBox_->PageLeft();
  } else {
    ownerBox_->PageUp();
  }
}

void ScrollBar::PageForward() {
  if (!ownerBox_) {
    SetScrollPos(position_ + (horizontal_ ? position.right - position.left : position.bottom - position.top));
  } else if (horizontal_) {
    ownerBox_->PageRight();
  } else {
    ownerBox_->PageDown();
  }
}

void ScrollBar::OnRelease(EventArgs& event) {
  dragOffset_ = 0;
  repeatTicks_ = 0;
  repeatTimerFlag_.Cancel();
  if (button1State_ == ControlState::Pushed) button1State_ = ControlState::Normal;
  if (button2State_ == ControlState::Pushed) button2State_ = ControlState::Normal;
  thumbState_ = ContainsPoint(event.mousePoint) ? ControlState::Hot : ControlState::Normal;
  Invalidate();
  // This comes last because the bar may no longer exist when it returns.
  OnButtonUp(event);
}

bool ScrollBar::OnButtonUp(EventArgs& event) {
  // Taken before the base call, since the handling there can destroy the bar. Once the flag has
  // expired no member may be touched.
  const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
  const bool activated = Control::OnButtonUp(event);
  if (alive.expired()) return activated;
  // The box keeps the bar shown when the mouse leaves it during a drag, so a release outside the
  // box has to hide the bar here.
  if (autoHide_ && ownerBox_ && !ownerBox_->ContainsPoint(event.mousePoint)) SetVisibleAnimated(false);
  return activated;
}

bool ScrollBar::OnMouseEnter(EventArgs& event) {
  if (!Control::OnMouseEnter(event)) return false;
  SetPartStates(ControlState::Hot);
  return true;
}

bool ScrollBar::OnMouseLeave(EventArgs& event) {
  if (!Control::OnMouseLeave(event)) return false;
  SetPartStates(ControlState::Normal);
  return true;
}

std::wstring ScrollBar::DestinationOf(const RECT& rect) const {
  wchar_t text[96];
  // The numbers are pixels relative to the bar's corner, so they must not be scaled again. A thumb
  // from 58 to 142 in a bar 16 wide gives 0,58,16,142. Four numbers of 11 characters make a text
  // of 72, which fits the 96.
  std::swprintf(text, sizeof(text) / sizeof(text[0]), L"destscale='false' dest='%d,%d,%d,%d'",
                static_cast<int>(rect.left - position.left), static_cast<int>(rect.top - position.top),
                static_cast<int>(rect.right - position.left), static_cast<int>(rect.bottom - position.top));
  return text;
}

void ScrollBar::PaintPart(IRenderContext* context, StateImageSet& images, ControlState partState, const RECT& rect) {
  const std::wstring modify = DestinationOf(rect);
  // The look falls back: Disabled to Normal, Pushed to Hot to Normal, Hot to Normal.
  ControlState order[3] = {partState, ControlState::Normal, ControlState::Normal};
  if (partState == ControlState::Pushed) order[1] = ControlState::Hot;
  // DrawImage reports whether it drew, so a state without a usable image gives way to the next. If
  // none has one, nothing is drawn.
  for (ControlState candidate : order) {
    ImageRef* image = images.Find(candidate);
    if (image && DrawImage(context, *image, modify)) return;
  }
}

void ScrollBar::Paint(IRenderContext* context, const RECT& dirty) {
  paintRect = IntersectRects(dirty, position);
  if (IsRectEmpty(paintRect)) return;
  bkImages_.Paint(context, state, L"");
  // While the thumb is dragged the buttons look hot.
  auto buttonLook = [this](ControlState partState) {
    return thumbState_ == ControlState::Pushed && partState == ControlState::Normal ? ControlState::Hot : partState;
  };
  if (showButton1_) PaintPart(context, button1Images_, buttonLook(button1State_), button1Rect_);
  if (showButton2_) PaintPart(context, button2Images_, buttonLook(button2State_), button2Rect_);
  if (IsRectEmpty(thumbRect_)) return;
  thumbImages_.Paint(context, thumbState_, DestinationOf(thumbRect_));
  // The grip: a square of the button side centred on the thumb.
  const int32_t side = ButtonSide();
  // For a thumb from 58 to 142 and a side of 16 the centre is 100 and the grip runs from 92 to
  // 108. It is painted after the thumb so that it lies on top.
  RECT grip = thumbRect_;
  if (horizontal_) {
    grip.left = (thumbRect_.left + thumbRect_.right) / 2 - side / 2;
    grip.right = grip.left + side;
  } else {
    grip.top = (thumbRect_.top + thumbRect_.bottom) / 2 - side / 2;
    grip.bottom = grip.top + side;
  }
  PaintPart(context, railImages_, thumbState_, grip);
}

void ScrollBar::ClearImageCache() {
  Control::ClearImageCache();
  bkImages_.ClearCache();
  button1Images_.ClearCache();
  button2Images_.ClearCache();
  thumbImages_.ClearCache();
  railImages_.ClearCache();
}

}  // namespace ui
