/*
 * Implements a container control that keeps raw pointers to its children in an ordered vector and
 * leaves measuring and arranging to one layout object. Owner, visibility and enabled changes run
 * down the tree from parent to child, while events whose sender is a descendant pass through the
 * bubbled handlers here. The vector order serves as layout order, paint order and, reversed,
 * top-first search order. Removal goes through one destroy path that either deletes a child at
 * once or hands it to the window.
 */
#include "ui/core/box.h"

#include <algorithm>

#include "ui/core/window.h"

namespace ui {

// A null argument gets a plain Layout, so the other methods use layout_ without a null check.
Box::Box(std::unique_ptr<Layout> layout) : layout_(layout ? std::move(layout) : std::make_unique<Layout>()) {
  layout_->owner = this;
}

Box::~Box() {
  // Children die with the box, at once; nothing is laid out any more.
  delayedDestroy_ = false;
  // The list is emptied before the deletes, so code reached from a child's destructor finds no
  // children here instead of a half-deleted list.
  std::vector<Control*> children;
  children.swap(children_);
  if (autoDestroy_) {
    for (Control* child : children) delete child;
  }
}

// Children are attached before the box itself, with this box as their container; nested boxes
// repeat this, so one call attaches a whole subtree.
void Box::SetOwner(Window* owner, Box* container, bool initialize) {
  for (Control* child : children_) child->SetOwner(owner, this, initialize);
  Control::SetOwner(owner, container, initialize);
}

SIZE Box::MeasureSize(SIZE available) {
  if (fixedWidth != kSizeAuto && fixedHeight != kSizeAuto) return SIZE{fixedWidth, fixedHeight};
  // The cached size is returned whatever `available` is now; a new estimate needs needsMeasure set
  // again.
  if (!needsMeasure) return measuredSize;
  const RECT padding = layout_->GetPadding();
  SIZE inner{available.cx - padding.left - padding.right, available.cy - padding.top - padding.bottom};
  SIZE estimate = layout_->EstimateChildrenSize(children_, inner);
  SIZE size{fixedWidth == kSizeAuto ? estimate.cx : fixedWidth, fixedHeight == kSizeAuto ? estimate.cy : fixedHeight};
  needsMeasure = false;
  // A visible auto-sized child that still needs measuring keeps the flag set, so the next call
  // estimates again instead of trusting this size.
  for (Control* child : children_) {
    if (child->IsVisible() && (child->fixedWidth == kSizeAuto || child->fixedHeight == kSizeAuto) && child->needsMeasure) {
      needsMeasure = true;
    }
  }
  measuredSize = size;
  return size;
}

void Box::SetPosition(const RECT& rect) {
  Control::SetPosition(rect);
  if (children_.empty()) return;
  const RECT padding = layout_->GetPadding();
  RECT inner{position.left + padding.left, position.top + padding.top, position.right - padding.right,
             position.bottom - padding.bottom};
  layout_->ArrangeChildren(children_, inner);
}

void Box::SetInternalVisible(bool value) {
  Control::SetInternalVisible(value);
  for (Control* child : children_) child->SetInternalVisible(value);
}

void Box::SetVisible(bool value) {
  Control::SetVisible(value);
  // Children receive the box's resulting visibility, not `value`, because the two can differ.
  for (Control* child : children_) child->SetInternalVisible(IsVisible());
}

// An unchanged state returns early and leaves the children alone; a real change overwrites the
// state each child had.
void Box::SetEnabled(bool value) {
  if (value == enabled) return;
  Control::SetEnabled(value);
  for (Control* child : children_) child->SetEnabled(value);
  Invalidate();
}

Control* Box::FindMatching(FindControlProc visitor, void* data, uint32_t flags, POINT offset) {
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  POINT point{};
  if (flags & kFindHitTest) {
    point = *static_cast<POINT*>(data);
    if (!RectContains(position, point)) return nullptr;
    // With mouse children off, the box itself answers for a point over its children.
    if (!mouseChild_) return Control::FindMatching(visitor, data, flags);
  }
  if (flags & kFindMeFirst) {
    if (Control* found = Control::FindMatching(visitor, data, flags)) return found;
  }
  const RECT content = GetContentRect();
  // Only the children see the shifted point. With point (50, 20) and offset (0, 100) they are
  // tested at (50, 120), while the content check below still uses (50, 20).
  POINT moved{point.x + offset.x, point.y + offset.y};
  const int32_t count = static_cast<int32_t>(children_.size());
  for (int32_t i = 0; i < count; ++i) {
    // Painting runs from first to last, so the last child lies on top: with three children,
    // top-first visits 2, 1, 0.
    Control* child = children_[(flags & kFindTopFirst) ? count - 1 - i : i];
    Control* found = child->FindMatching(visitor, (flags & kFindHitTest) ? &moved : data, flags);
    if (!found) continue;
    // A hit outside the padded content area is dropped and the search goes on with the next child;
    // floating controls are exempt.
    if ((flags & kFindHitTest) && !found->isFloat && !RectContains(content, point)) continue;
    return found;
  }
  if (flags & kFindMeFirst) return nullptr;
  return Control::FindMatching(visitor, data, flags);
}

void Box::DispatchEvent(EventArgs& event) {
  if (IsInternalEvent(event.kind)) {
    HandleEvent(event);
    return;
  }
  // A handler may delete this box, so the weak flag is checked after each call before a member is
  // touched again.
  const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
  bool result = true;
  if (event.sender == this) {
    InvokeHandlers(handlers, event.kind, &event, result, alive);
    if (alive.expired()) return;
    InvokeHandlers(handlers, EventKind::All, &event, result, alive);
    if (alive.expired()) return;
    if (result) {
      InvokeHandlers(layoutHandlers, event.kind, &event, result, alive);
      if (alive.expired()) return;
      InvokeHandlers(layoutHandlers, EventKind::All, &event, result, alive);
      if (alive.expired()) return;
    }
  }
  // Bubbled handlers run even if the box's own handlers cleared `result`; a false result then
  // stops the layout's bubbled handlers and HandleEvent.
  InvokeHandlers(bubbledHandlers_, event.kind, &event, result, alive);
  if (alive.expired()) return;
  InvokeHandlers(bubbledHandlers_, EventKind::All, &event, result, alive);
  if (alive.expired() || !result) return;
  InvokeHandlers(layoutBubbledHandlers_, event.kind, &event, result, alive);
  if (alive.expired()) return;
  InvokeHandlers(layoutBubbledHandlers_, EventKind::All, &event, result, alive);
  if (alive.expired() || !result) return;
  HandleEvent(event);
}

void Box::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  // The layout is asked first, so an attribute it accepts never reaches the box or Control.
  if (layout_->SetAttribute(name, value)) return;
  if (name == L"mousechild") {
    SetMouseChildEnabled(value == L"true");
    return;
  }
  Control::ApplyAttribute(name, value);
}

void Box::PaintChildren(IRenderContext* context, const RECT& dirty) {
  if (IsRectEmpty(IntersectRects(dirty, position))) return;
  for (Control* child : children_) {
    if (child->IsVisible()) child->PaintLayer(context, dirty);
  }
}

void Box::PreloadBkImage() {
  Control::PreloadBkImage();
  for (Control* child : children_) child->PreloadBkImage();
}

void Box::ReleaseBkImage() {
  Control::ReleaseBkImage();
  for (Control* child : children_) child->ReleaseBkImage();
}

void Box::ClearImageCache() {
  Control::ClearImageCache();
  for (Control* child : children_) child->ClearImageCache();
}

Control* Box::GetItemAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= children_.size()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int32_t Box::GetItemIndex(Control* child) const {
  auto found = std::find(children_.begin(), children_.end(), child);
  return found == children_.end() ? -1 : static_cast<int32_t>(found - children_.begin());
}

bool Box::SetItemIndex(Control* child, int32_t index) {
  if (index < 0 || index >= GetCount()) return false;
  const int32_t current = GetItemIndex(child);
  if (current < 0) return false;
  Relayout();
  // The index counts in the finished list: moving A to 2 in A B C D erases it, leaving B C D, then
  // inserts it to give B C A D.
  children_.erase(children_.begin() + current);
  children_.insert(children_.begin() + index, child);
  return true;
}

bool Box::SwapChildren(Control* a, Control* b) {
  auto first = std::find(children_.begin(), children_.end(), a);
  auto second = std::find(children_.begin(), children_.end(), b);
  if (first == children_.end() || second == children_.end()) return false;
  std::iter_swap(first, second);
  return true;
}

int32_t Box::GetCount() const { return static_cast<int32_t>(children_.size()); }

bool Box::Add(Control* child) { return AddAt(child, GetCount()); }

bool Box::AddAt(Control* child, int32_t index) {
  if (!child || index < 0 || index > GetCount()) return false;
  if (window) {
    child->SetOwner(window, this, true);
    window->RegisterNames(child);
  } else {
    // Without a window only the parent link is set; SetOwner attaches the child when the box gets
    // its window.
    child->parent = this;
  }
  if (IsVisible()) {
    Relayout();
  } else {
    child->SetInternalVisible(false);
  }
  children_.insert(children_.begin() + index, child);
  return true;
}

bool Box::Remove(Control* child) {
  auto found = std::find(children_.begin(), children_.end(), child);
  if (!child || found == children_.end()) return false;
  Relayout();
  children_.erase(found);
  // With auto-destroy on, the caller must not use the pointer after this; with it off, the caller
  // owns the child.
  if (autoDestroy_) DestroyChild(child);
  return true;
}

bool Box::RemoveAt(int32_t index) {
  Control* child = GetItemAt(index);
  return child ? Remove(child) : false;
}

void Box::RemoveAll() {
  std::vector<Control*> removed;
  removed.swap(children_);
  if (autoDestroy_) {
    for (Control* child : removed) DestroyChild(child);
  }
  Relayout();
}

// The delayed path clears the child's container but keeps its window, which takes over the delete.
// Without a window the child is deleted at once.
void Box::DestroyChild(Control* child) {
  if (delayedDestroy_ && window) {
    child->SetOwner(window, nullptr, false);
    window->AddDelayedDelete(child);
    return;
  }
  delete child;
}

void Box::SetLayout(std::unique_ptr<Layout> layout) {
  // Null is ignored, which keeps layout_ non-null as the constructor set it up.
  if (layout) layout_ = std::move(layout);
}

POINT Box::ScrollOffsetOf(const PlaceHolder*) const { return POINT{0, 0}; }

// The request climbs the parent chain until an override handles it, and ends without effect at a
// box with no parent.
void Box::ScrollIntoView(const RECT& area) {
  if (parent) parent->ScrollIntoView(area);
}

RECT Box::GetContentRect() const {
  const RECT padding = layout_->GetPadding();
  return RECT{position.left + padding.left, position.top + padding.top, position.right - padding.right,
              position.bottom - padding.bottom};
}

void Box::AttachBubbledEvent(EventKind kind, EventHandlerFn handler) { bubbledHandlers_[kind].Append(std::move(handler)); }

void Box::AttachLayoutBubbledEvent(EventKind kind, EventHandlerFn handler) {
  layoutBubbledHandlers_[kind].Append(std::move(handler));
}

}  // namespace ui
