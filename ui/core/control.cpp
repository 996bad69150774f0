/*
 * Handles a control's measuring, placement, visibility, focus and look settings, and the tests by
 * point or name. Layout calls on MeasureSize, which keeps its result in measuredSize until
 * needsMeasure is set again, and on SetPosition, which raises Resize and repaints the old and the
 * new area. SetVisible and SetMargin ask an ancestor for a new layout, while changes of look only
 * invalidate. A control may have no window, so the pointer is checked before use.
 */
#include "ui/core/control.h"

#include <algorithm>
#include <cwctype>

#include "base/text_edit.h"
#include "base/text_encoding.h"
#include "ui/core/box.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/language_table.h"
#include "ui/core/render/render_context.h"
#include "ui/core/window.h"

namespace ui {

Control::Control() : stateColors(this), stateImages(this), animator(this) {}

Control::~Control() {
  if (window) window->ForgetControl(this);
}

// Without a cut-out image, an auto dimension becomes the larger of image and text: an image 20
// wide after scaling and a text 35 wide give 35. The cached result is returned whatever the
// available size, so anything that makes it stale has to set needsMeasure.
SIZE Control::MeasureSize(SIZE available) {
  if (fixedWidth != kSizeAuto && fixedHeight != kSizeAuto) return SIZE{fixedWidth, fixedHeight};
  if (!needsMeasure) return measuredSize;
  SIZE size{fixedWidth, fixedHeight};
  if (ImageRef* image = SizingImage()) {
    if (image->spec.HasSource()) {
      // A cut-out of known size fixes the control's size for good.
      const RECT& source = image->spec.source;
      SetFixedWidth(source.right - source.left, true, true);
      SetFixedHeight(source.bottom - source.top, true);
      return SIZE{fixedWidth, fixedHeight};
    }
    EnsureImageLoaded(*image);
    if (image->data) {
      if (fixedWidth == kSizeAuto) size.cx = DpiScale::Instance().ScaleInt(image->data->width);
      if (fixedHeight == kSizeAuto) size.cy = DpiScale::Instance().ScaleInt(image->data->height);
    }
  }
  // Cleared before the call, because MeasureText gets the flag by reference: an override can set
  // it again to have the next call measure afresh instead of returning measuredSize.
  needsMeasure = false;
  SIZE text = MeasureText(available, needsMeasure);
  if (fixedWidth == kSizeAuto) size.cx = std::max(size.cx, text.cx);
  if (fixedHeight == kSizeAuto) size.cy = std::max(size.cy, text.cy);
  measuredSize = size;
  return size;
}

// The stored position includes the window's shadow. Without it the rectangle is moved, not shrunk:
// a left of 30 with a shadow padding of 10 becomes 20.
RECT Control::GetPosition(bool includeShadow) const {
  if (includeShadow || !window || !window->IsShadowAttached()) return position;
  RECT padding = window->GetShadowPadding();
  return OffsetRectBy(position, -padding.left, -padding.top);
}

void Control::SetPosition(const RECT& requested) {
  RECT rect = requested;
  // An inverted rectangle becomes an empty one: a left of 50 with a right of 40 is stored as 50
  // and 50.
  rect.right = std::max(rect.right, rect.left);
  rect.bottom = std::max(rect.bottom, rect.top);
  if (RectsEqual(rect, position)) {
    needsArrange = false;
    return;
  }
  RECT old = IsRectEmpty(position) ? rect : position;
  position = rect;
  if (!window) return;
  // A Resize handler may call SetPosition again. The nested call still stores its rectangle and
  // invalidates, but raises no second event, so the two cannot call each other without end.
  if (!raisingResize) {
    std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
    raisingResize = true;
    EventArgs event;
    event.kind = EventKind::Resize;
    event.sender = this;
    event.mousePoint = window->GetLastMousePoint();
    event.timestamp = GetTickCount();
    DispatchEvent(event);
    // The handler may have deleted this control; after that no member may be touched, not even to
    // reset raisingResize.
    if (alive.expired()) return;
    raisingResize = false;
  }
  needsArrange = false;
  POINT scroll = AncestorScrollOffset();
  // Positions do not include the scrolling of ancestors, so it is subtracted to get the place in
  // the window: a top of 120 under a scroll of 50 lands at 70. The area is then cut to each
  // ancestor, and nothing is invalidated once it is empty.
  RECT area = OffsetRectBy(UnionRects(old, rect), -scroll.x, -scroll.y);
  for (PlaceHolder* ancestor = parent; ancestor; ancestor = ancestor->parent) {
    area = IntersectRects(area, ancestor->GetPosition(true));
    if (IsRectEmpty(area)) return;
  }
  InvalidateWindowRect(area);
}

// The background image wins over the state images, and of those only group 0 counts, so an image
// in group 1 does not set the size.
ImageRef* Control::SizingImage() {
  if (!bkImage.spec.imageName.empty()) return &bkImage;
  StateImageSet* group = stateImages.Group(0);
  return group ? group->SizingImage() : nullptr;
}

int32_t Control::CursorKind() const { return cursorType; }

std::wstring Control::TooltipText() const {
  if (tooltipText.empty() && !tooltipTextId.empty()) return LanguageTable::Instance().Text(tooltipTextId);
  return tooltipText;
}

std::string Control::TooltipTextUtf8() const {
  std::string text;
  WideToUtf8(TooltipText().c_str(), text);
  return text;
}

void Control::SetTooltipText(const std::wstring& text) {
  tooltipText = text;
  ReplaceAllWide(L"<n>", L"\r\n", tooltipText);
  Invalidate();
}

void Control::SetTooltipTextUtf8(const std::string& text) {
  std::wstring wide;
  Utf8ToWide(text.c_str(), wide);
  if (wide.empty()) {
    tooltipText.clear();
    Invalidate();
    return;
  }
  if (wide == tooltipText) return;
  SetTooltipText(wide);
}

void Control::SetTooltipTextId(const std::wstring& id) {
  if (id == tooltipTextId) return;
  tooltipTextId = id;
  Invalidate();
}

void Control::SetTooltipTextIdUtf8(const std::string& id) {
  std::wstring wide;
  Utf8ToWide(id.c_str(), wide);
  SetTooltipTextId(wide);
}

void Control::SetTooltipWidth(int32_t width) { tooltipWidth = DpiScale::Instance().ScaleInt(width); }

int32_t Control::TooltipWidth() const { return tooltipWidth; }

bool Control::UsesContextMenu() const { return usesContextMenu; }

void Control::SetUsesContextMenu(bool uses) { usesContextMenu = uses; }

std::wstring Control::DataId() const { return dataId; }

std::string Control::DataIdUtf8() const {
  std::string text;
  WideToUtf8(dataId.c_str(), text);
  return text;
}

void Control::SetDataId(const std::wstring& id) { dataId = id; }

void Control::SetDataIdUtf8(const std::string& id) { Utf8ToWide(id.c_str(), dataId); }

UserData* Control::GetUserData() const { return userData.get(); }

void Control::SetUserData(std::unique_ptr<UserData> data) { userData = std::move(data); }

void Control::SetVisibleAnimated(bool show) {
  if (show) {
    animator.Appear();
  } else {
    animator.Disappear();
  }
}

void Control::StopGifPlayback() {
  bkImage.playing = false;
  gifTimerFlag.Cancel();
}

void Control::SetInternalVisible(bool value) {
  internalVisible = value;
  if (!value && window && window->GetFocusControl() == this) window->SetFocusControl(nullptr);
  if (!IsVisible() && bkImage.HasFrames(2)) {
    StopGifPlayback();
    Invalidate();
  }
}

void Control::SetVisible(bool value) {
  if (value == visible) return;
  // Visibility can depend on more than this flag, so a layout is requested only when the outcome
  // of IsVisible changes.
  const bool wasVisible = IsVisible();
  visible = value;
  focused = false;
  if (!value && window && window->GetFocusControl() == this) window->SetFocusControl(nullptr);
  if (IsVisible() != wasVisible) RelayoutAncestor();
  if (!IsVisible() && bkImage.HasFrames(2)) {
    StopGifPlayback();
    Invalidate();
  }
}

bool Control::IsEnabled() const { return enabled; }

void Control::SetEnabled(bool value) {
  if (value == enabled) return;
  enabled = value;
  if (value) {
    hotAlpha = 0;
    state = ControlState::Normal;
  } else {
    state = ControlState::Disabled;
  }
  Invalidate();
}

bool Control::AcceptsMouse() const { return acceptsMouse; }

void Control::SetAcceptsMouse(bool accepts) { acceptsMouse = accepts; }

bool Control::AcceptsKeyboard() const { return acceptsKeyboard; }

void Control::SetAcceptsKeyboard(bool accepts) { acceptsKeyboard = accepts; }

bool Control::HasFocus() const { return focused; }

void Control::RequestFocus() {
  if (noFocus || !window) return;
  window->SetFocusControl(this);
}

bool Control::AcceptsTabFocus() const { return true; }

bool Control::HasMouseCapture() const { return mouseCaptured; }

void Control::SetMouseCapture(bool captured) { mouseCaptured = captured; }

bool Control::CanActivate() const { return IsVisible() && IsEnabled(); }

void Control::Activate() {}

void Control::Deactivate() {}

// The same data pointer goes to the hit test and to the visitor, so with kFindHitTest it must
// point at a POINT in the coordinates of position.
Control* Control::FindMatching(FindControlProc visitor, void* data, uint32_t flags, POINT) {
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  if ((flags & kFindHitTest) && (!AcceptsMouse() || !RectContains(position, *static_cast<POINT*>(data)))) {
    return nullptr;
  }
  return visitor(this, data);
}

RECT Control::Margin() const { return margin; }

void Control::SetMargin(const RECT& value, bool scale) {
  RECT next = value;
  if (scale) DpiScale::Instance().ScaleRect(next);
  // Compared after scaling, because margin holds scaled values; setting the same layout value
  // twice then costs no new layout.
  if (RectsEqual(next, margin)) return;
  margin = next;
  RelayoutAncestor();
}

SIZE Control::MeasureText(SIZE, bool&) { return SIZE{0, 0}; }

bool Control::ContainsPoint(POINT point) const {
  POINT scroll = AncestorScrollOffset();
  return RectContains(position, POINT{point.x + scroll.x, point.y + scroll.y});
}

bool Control::HasHotLook() const {
  if (stateColors.Has(ControlState::Hot)) return true;
  for (auto& [number, group] : const_cast<StateImageGroups&>(stateImages).groups()) {
    if (group.HasImage(ControlState::Hot)) return true;
  }
  return false;
}

void Control::SetBorderRound(SIZE round) {
  borderRound = round;
  DpiScale::Instance().ScaleSize(borderRound);
  Invalidate();
}

void Control::SetAlpha(int32_t value) {
  alpha = value;
  Invalidate();
}

void Control::SetHotAlpha(int32_t value) {
  hotAlpha = value;
  Invalidate();
}

// Touches x alone, so a horizontal and a vertical slide can run at the same time.
void Control::SetInOutOffsetX(int32_t value) {
  renderOffset.x = value;
  Invalidate();
}

void Control::SetInOutOffsetY(int32_t value) {
  renderOffset.y = value;
  Invalidate();
}

void Control::SetRenderOffset(POINT offset, bool scale) {
  if (scale) DpiScale::Instance().ScalePoint(offset);
  renderOffset = offset;
  Invalidate();
}

// Equal lengths are checked first, which keeps name[i] in range. A nameless control does not
// match, even when the search name is empty.
Control* MatchNameVisitor(Control* control, void* data) {
  const std::wstring& name = *static_cast<const std::wstring*>(data);
  const std::wstring& own = control->name;
  if (own.empty() || own.size() != name.size()) return nullptr;
  for (size_t i = 0; i < own.size(); ++i) {
    if (std::towlower(own[i]) != std::towlower(name[i])) return nullptr;
  }
  return control;
}

Control* ExactNameVisitor(Control* control, void* data) {
  const std::wstring& name = *static_cast<const std::wstring*>(data);
  return !control->name.empty() && control->name == name ? control : nullptr;
}

}  // namespace ui
