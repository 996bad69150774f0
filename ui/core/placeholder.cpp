/*
 * Turns a change of size or visibility into a layout pass and a repaint. The size setters store a
 * value and go to RelayoutAncestor, which marks auto-sized ancestors for measuring until it finds
 * a fixed one, then calls RelayoutSelf on that. RelayoutSelf sets the layout flags, invalidates
 * the area on screen and tells the window. Without a window only flags change.
 */
#include "ui/core/placeholder.h"

#include <algorithm>

#include "ui/core/box.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/render/render_context.h"
#include "ui/core/window.h"

namespace ui {

RECT IntersectRects(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Spans 0 to 10 and 20 to 30 give left 20 and right 10; such an inverted result becomes zeros.
  if (IsRectEmpty(r)) return RECT{0, 0, 0, 0};
  return r;
}

RECT UnionRects(const RECT& a, const RECT& b) {
  // An empty operand is skipped, or its coordinates would stretch the union, for instance to the
  // origin.
  if (IsRectEmpty(a)) return b;
  if (IsRectEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT OffsetRectBy(RECT r, int32_t dx, int32_t dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}

PlaceHolder::PlaceHolder() = default;
PlaceHolder::~PlaceHolder() = default;

Window* PlaceHolder::OwnerWindow() { return window; }

void PlaceHolder::SetOwnerWindow(Window* owner) { window = owner; }

void PlaceHolder::SetOwner(Window* owner, Box* container, bool initialize) {
  window = owner;
  parent = container;
  if (initialize && container) Initialize();
}

void PlaceHolder::Initialize() { OnInitialize(); }

void PlaceHolder::OnInitialize() {}

bool PlaceHolder::IsVisible() const { return visible && internalVisible; }

SIZE PlaceHolder::MeasureSize(SIZE) { return SIZE{fixedWidth, fixedHeight}; }

RECT PlaceHolder::GetPosition(bool) const { return position; }

void PlaceHolder::SetPosition(const RECT& rect) { position = rect; }

void PlaceHolder::Relayout() {
  if (fixedWidth == kSizeAuto || fixedHeight == kSizeAuto) {
    RelayoutAncestor();
  } else {
    RelayoutSelf();
  }
}

void PlaceHolder::RelayoutAncestor() {
  needsMeasure = true;
  PlaceHolder* target = parent ? static_cast<PlaceHolder*>(parent) : this;
  if (window && window->GetRoot()) {
    target = nullptr;
    // Auto-sized ancestors must measure again; the first fixed one arranges the change.
    for (PlaceHolder* ancestor = parent; ancestor; ancestor = ancestor->parent) {
      if (ancestor->fixedWidth != kSizeAuto && ancestor->fixedHeight != kSizeAuto) {
        target = ancestor;
        break;
      }
      ancestor->needsMeasure = true;
    }
    // No ancestor is fixed in both directions, so the pass starts at the root.
    if (!target) target = window->GetRoot();
  }
  target->RelayoutSelf();
}

void PlaceHolder::InvalidateWindowRect(const RECT& rect) const {
  if (!window || !window->GetHWND()) return;
  InvalidateRect(window->GetHWND(), &rect, FALSE);
  window->PostLayeredPaint();
}

void PlaceHolder::Invalidate() {
  if (!IsVisible()) return;
  cacheDirty = true;
  POINT scroll = AncestorScrollOffset();
  // Positions ignore scrolling: a top of 500 in a box scrolled by 120 repaints at 380.
  InvalidateWindowRect(OffsetRectBy(GetPosition(true), -scroll.x, -scroll.y));
}

void PlaceHolder::RelayoutSelf() {
  // A hidden target gets no flags, repaint or layout request from here.
  if (!IsVisible()) return;
  needsMeasure = true;
  needsArrange = true;
  Invalidate();
  if (window) window->SetLayoutNeeded();
}

bool PlaceHolder::ApplyFixedSize(int32_t& field, int32_t value, bool scale) {
  if (value < kSizeAuto) return false;
  // Scaling precedes the comparison because the field keeps the scaled value: if 100 scales to
  // 150, setting 100 again finds 150 and reports no change.
  if (value > 0 && scale) value = DpiScale::Instance().ScaleInt(value);
  if (value == field) return false;
  field = value;
  return true;
}

void PlaceHolder::SetFixedWidth(int32_t value, bool relayoutAncestor, bool scale) {
  if (!ApplyFixedSize(fixedWidth, value, scale)) return;
  if (relayoutAncestor) {
    RelayoutAncestor();
  } else {
    needsMeasure = true;
  }
}

void PlaceHolder::SetFixedHeight(int32_t value, bool scale) {
  if (ApplyFixedSize(fixedHeight, value, scale)) RelayoutAncestor();
}

POINT PlaceHolder::AncestorScrollOffset() const {
  POINT total{0, 0};
  const PlaceHolder* node = this;
  for (const Box* box = parent; box; node = box, box = box->parent) {
    // `node` trails `box` by one level, so each box is asked about its direct child on the path;
    // offsets of nested boxes add up.
    const POINT offset = box->ScrollOffsetOf(node);
    total.x += offset.x;
    total.y += offset.y;
  }
  return total;
}

}  // namespace ui
