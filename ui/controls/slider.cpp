#include "ui/controls/slider.h"

#include <algorithm>

#include "base/format.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/event_args.h"

namespace ui {
namespace {

// DT_CENTER and DT_SINGLELINE.
constexpr UINT kSliderTextStyle = 0x21;

bool IsMouseKind(EventKind kind) {
  const int32_t k = static_cast<int32_t>(kind);
  return k >= static_cast<int32_t>(EventKind::MouseMove) && k <= static_cast<int32_t>(EventKind::ScrollWheel);
}

POINT Shifted(POINT point, POINT offset) { return POINT{point.x + offset.x, point.y + offset.y}; }

}  // namespace

Slider::Slider() : thumbImages_(this) { SetTextStyle(kSliderTextStyle); }

void Slider::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"step") {
    step_ = ParseLayoutInt(value);
  } else if (name == L"thumbnormalimage") {
    SetThumbStateImage(ControlState::Normal, value);
  } else if (name == L"thumbhotimage") {
    SetThumbStateImage(ControlState::Hot, value);
  } else if (name == L"thumbpushedimage") {
    SetThumbStateImage(ControlState::Pushed, value);
  } else if (name == L"thumbdisabledimage") {
    SetThumbStateImage(ControlState::Disabled, value);
  } else if (name == L"thumbsize") {
    // A missing number counts as 0, as in every number list of a layout.
    const POINT size = ParsePointList(value);
    thumbWidth_ = DpiScale::Instance().ScaleInt(size.x);
    thumbHeight_ = DpiScale::Instance().ScaleInt(size.y);
  } else if (name == L"progressbarpadding") {
    RECT padding = ParseRectList(value);
    DpiScale::Instance().ScaleRect(padding);
    barPadding_ = padding;
    if (fixedWidth == kSizeAuto || fixedHeight == kSizeAuto) {
      RelayoutAncestor();
    } else {
      Invalidate();
    }
  } else {
    Progress::ApplyAttribute(name, value);
  }
}

void Slider::ClearImageCache() {
  Progress::ClearImageCache();
  thumbImages_.ClearCache();
}

void Slider::SetThumbStateImage(ControlState state, const std::wstring& text) {
  ImageRef& image = thumbImages_[state];
  image.ReleaseData();
  image.spec.Reset();
  image.spec.Set(text);
  Invalidate();
}

RECT Slider::GetProgressRect() {
  const double span = Span();
  const double covered = std::clamp(value_, static_cast<double>(minimum_), static_cast<double>(maximum_)) - minimum_;
  const LONG width = position.right - position.left;
  const LONG height = position.bottom - position.top;
  // A slider no wider than its thumb has no track to fill along.
  if (horizontal_) {
    const double track = std::max<LONG>(0, width - thumbWidth_);
    return RECT{0, 0, static_cast<LONG>(track * covered / span + thumbWidth_ / 2 + 0.5), height};
  }
  const double track = std::max<LONG>(0, height - thumbHeight_);
  const double remaining = span - covered;
  return RECT{0, static_cast<LONG>(track * remaining / span + thumbHeight_ / 2 + 0.5), width, height};
}

RECT Slider::GetThumbRect() {
  const double span = Span();
  const double covered = std::clamp(value_, static_cast<double>(minimum_), static_cast<double>(maximum_)) - minimum_;
  const RECT& r = position;
  RECT thumb;
  if (horizontal_) {
    const double track = std::max<LONG>(0, r.right - thumbWidth_ - r.left);
    thumb.left = r.left + static_cast<LONG>(covered * track / span);
    thumb.top = (r.bottom - thumbHeight_ + r.top) / 2;
  } else {
    const double track = std::max<LONG>(0, r.bottom - thumbHeight_ - r.top);
    thumb.left = (r.right - thumbWidth_ + r.left) / 2;
    thumb.top = (r.bottom - thumbHeight_) - static_cast<LONG>(covered * track / span);
  }
  thumb.right = thumb.left + thumbWidth_;
  thumb.bottom = thumb.top + thumbHeight_;
  return thumb;
}

// Measured along the bar from its start (the left, or the bottom of a vertical slider): the
// thumb's half at either end gives the minimum or the maximum, the free track between them
// the range.
double Slider::ValueAtPoint(POINT point) {
  const double span = Span();
  const RECT& r = position;
  const int64_t thumb = horizontal_ ? thumbWidth_ : thumbHeight_;
  const int64_t length = horizontal_ ? static_cast<int64_t>(r.right) - r.left : static_cast<int64_t>(r.bottom) - r.top;
  const int64_t along = horizontal_ ? static_cast<int64_t>(point.x) - r.left : static_cast<int64_t>(r.bottom) - point.y;
  const int64_t half = thumb / 2;
  // Without a free track there is nothing to divide the range along.
  const int64_t track = length - thumb;
  if (track <= 0) return minimum_;
  if (along >= length - half) return maximum_;
  if (along <= half) return minimum_;
  return minimum_ + static_cast<double>((along - half) * static_cast<int64_t>(span)) / static_cast<double>(track);
}

void Slider::HandleEvent(EventArgs& event) {
  if (!AcceptsMouse() && IsMouseKind(event.kind)) {
    Progress::HandleEvent(event);  // passes it to the parent
    return;
  }
  // Positions are in content coordinates; a scrolled ancestor moves the slider on screen.
  const POINT point = Shifted(event.mousePoint, AncestorScrollOffset());
  switch (event.kind) {
    case EventKind::InternalDoubleClick:
    case EventKind::ButtonDown:
    case EventKind::PointerDown:
      // A press beside the thumb moves the value only when it is released.
      if (IsEnabled() && RectContains(GetThumbRect(), point)) SetMouseCapture(true);
      return;
    case EventKind::InternalMenu:
      return;
    case EventKind::ScrollWheel: {
      const int32_t delta = static_cast<int32_t>(event.wParam);
      // Kept within the range, so no handler sees a value beyond it.
      value_ += delta > 0 ? step_ : -step_;
      ClampValue();
      Invalidate();
      RaiseEvent(EventKind::ValueChange);
      return;
    }
    case EventKind::MouseMove:
    case EventKind::PointerMove:
      if (HasMouseCapture()) {
        value_ = ValueAtPoint(point);
        Invalidate();
      }
      return;
    case EventKind::ButtonUp:
    case EventKind::PointerUp:
      if (HasMouseCapture()) SetMouseCapture(false);
      if (IsEnabled()) {
        value_ = ValueAtPoint(point);
        Invalidate();
        RaiseEvent(EventKind::ValueChange);
      }
      return;
    default:
      Progress::HandleEvent(event);
  }
}

void Slider::PaintStateImage(IRenderContext* context) {
  const RECT whole = position;
  position.left += barPadding_.left;
  position.top += barPadding_.top;
  position.right -= barPadding_.right;
  position.bottom -= barPadding_.bottom;
  PaintBar(context);
  position = whole;

  const RECT thumb = GetThumbRect();
  thumbPlacement_ = FormatWide(L"destscale='false' dest='%d,%d,%d,%d'", thumb.left - position.left,
                               thumb.top - position.top, thumb.right - position.left, thumb.bottom - position.top);
  if (HasMouseCapture() && DrawImage(context, thumbImages_[ControlState::Pushed], thumbPlacement_)) return;
  DrawImage(context, thumbImages_[ControlState::Normal], thumbPlacement_);
}

}  // namespace ui
