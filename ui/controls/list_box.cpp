/*
 * Keeps one selected index over the children of a scrolling container and keeps it on the same
 * child while others are inserted, removed or moved. Keys, the wheel and removals find a target
 * with FindSelectable and pass it to SelectItem, which clears the old item, selects the new one,
 * scrolls it into view and raises Select. Items hold their own copy of the index, so structural
 * changes renumber them. Event handlers can destroy the list or an item, hence the weak flags in
 * SelectItem.
 */
#include "ui/controls/list_box.h"

#include <windows.h>

#include <algorithm>

#include "ui/controls/scroll_bar.h"
#include "ui/core/event_args.h"
#include "ui/core/window.h"

namespace ui {
namespace {

ListContainerElement* AsItem(Control* control) { return dynamic_cast<ListContainerElement*>(control); }

}  // namespace

ListBox::ListBox(std::unique_ptr<Layout> layout) : ScrollableBox(std::move(layout)) {}

ListBox* CreateListBoxForTag(const std::wstring& tag) {
  if (tag == L"ListBox") return new ListBox(std::make_unique<Layout>());
  if (tag == L"VListBox") return new ListBox(std::make_unique<VLayout>());
  if (tag == L"HListBox") return new ListBox(std::make_unique<HLayout>());
  if (tag == L"TileListBox") return new ListBox(std::make_unique<TileLayout>());
  return nullptr;
}

int32_t ListBox::FindSelectable(int32_t start, bool forward) const {
  const int32_t count = GetCount();
  if (count == 0) return -1;
  // Callers may step past either end: with nothing selected, Up asks for -2 and starts at 0; with
  // the last of 5 selected, Down asks for 5 and starts at 4.
  start = std::clamp(start, 0, count - 1);
  auto selectable = [this](int32_t i) {
    Control* child = GetItemAt(i);
    return AsItem(child) && child->IsVisible() && child->IsEnabled();
  };
  if (forward) {
    for (int32_t i = start; i < count; ++i) {
      if (selectable(i)) return i;
    }
    return -1;
  }
  for (int32_t i = start; i >= 0; --i) {
    if (selectable(i)) return i;
  }
  // Home relies on this, as it searches backward from 0: if child 0 is hidden, the forward pass
  // finds the first selectable one. A forward search never turns back, so the recursion ends.
  return FindSelectable(0, true);
}

void ListBox::Renumber(int32_t first, int32_t last) {
  last = std::min(last, GetCount() - 1);
  for (int32_t i = std::max(first, 0); i <= last; ++i) {
    if (ListContainerElement* item = AsItem(GetItemAt(i))) item->SetIndex(i);
  }
}

bool ListBox::Add(Control* child) {
  if (ListContainerElement* item = AsItem(child)) {
    item->SetListOwner(this);
    item->SetIndex(GetCount());
  }
  return ScrollableBox::Add(child);
}

bool ListBox::AddItemAt(Control* child, int32_t index) {
  if (!ScrollableBox::AddAt(child, index)) return false;
  if (ListContainerElement* item = AsItem(child)) {
    item->SetIndex(index);
    item->SetListOwner(this);
  }
  Renumber(index + 1, GetCount() - 1);
  // An insertion at or before the selection pushes it down: with 2 selected, inserting at 2 makes
  // it 3.
  if (index <= selectedIndex_) ++selectedIndex_;
  return true;
}

bool ListBox::Remove(Control* child) {
  const int32_t index = GetItemIndex(child);
  if (!child || index < 0) return false;
  return RemoveItemAt(index);
}

bool ListBox::RemoveItemAt(int32_t index) {
  Control* child = GetItemAt(index);
  if (!child || !ScrollableBox::Remove(child)) return false;
  Renumber(index, GetCount() - 1);
  if (index == selectedIndex_) {
    // The nearest selectable item takes the place of the removed one.
    --selectedIndex_;
    // The search starts at the same index, now held by the child that followed: removing child 2
    // of 5 tries 2, 1, 0 and then forward from 0. If none is selectable, the -1 leaves the
    // selection empty.
    SelectItem(FindSelectable(index, false), false, true);
  } else if (index < selectedIndex_) {
    --selectedIndex_;
  }
  return true;
}

void ListBox::RemoveAll() {
  selectedIndex_ = -1;
  ScrollableBox::RemoveAll();
}

bool ListBox::SetItemIndex(Control* child, int32_t index) {
  const int32_t current = GetItemIndex(child);
  if (current < 0 || index < 0 || index >= GetCount()) return false;
  if (current == index) return true;
  // Remembered as a pointer because the move can shift its index: with 3 selected, moving child 1
  // to 4 leaves the selected child at 2.
  Control* selected = GetItemAt(selectedIndex_);
  if (!ScrollableBox::SetItemIndex(child, index)) return false;
  Renumber(std::min(current, index), std::max(current, index));
  if (selected) selectedIndex_ = GetItemIndex(selected);
  return true;
}

void ListBox::ScrollItemToTop(Control* child) {
  if (GetItemIndex(child) < 0 || GetScrollRange().y == 0) return;
  const int32_t top = child->GetPosition().top - (position.top + GetLayout()->GetPadding().top);
  if (top >= 0) SetScrollPos(POINT{GetScrollPos().x, top});
}

void ListBox::ScrollItemToTopByName(const std::wstring& name) {
  for (Control* child : children_) {
    if (child->GetName() == name) {
      ScrollItemToTop(child);
      return;
    }
  }
}

Control* ListBox::GetTopVisibleItem() const {
  // Child positions leave out the scroll offset, so it is added here: a list at 10 with padding 5,
  // scrolled by 100, looks for the first bottom edge at 115 or below. A child cut by the top edge
  // counts.
  const LONG viewTop = position.top + GetLayout()->GetPadding().top + GetScrollPos().y;
  for (Control* child : children_) {
    if (child->IsVisible() && !child->isFloat && child->GetPosition().bottom >= viewTop) return child;
  }
  return nullptr;
}

// The old selection is cleared before the new index is checked, so a rejected index leaves nothing
// selected and -1 serves as a plain clear. Choosing the selected item again runs the whole
// sequence.
bool ListBox::SelectItem(int32_t index, bool takeFocus, bool raiseEvent) {
  const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
  const int32_t previous = selectedIndex_;
  if (previous >= 0) {
    if (ListContainerElement* item = AsItem(GetItemAt(previous))) {
      item->SetSelectedFlag(false);
      if (item->GetWindow()) {
        const std::weak_ptr<zbase::WeakFlag> itemAlive = item->ShareWeakFlag();
        item->RaiseEvent(EventKind::Unselect);
        if (alive.expired()) return false;
        if (!itemAlive.expired()) item->Invalidate();
      } else {
        item->Invalidate();
      }
    }
  }
  selectedIndex_ = -1;
  if (index < 0) return false;
  Control* child = GetItemAt(index);
  ListContainerElement* item = AsItem(child);
  if (!item || !child->IsVisible() || !child->IsEnabled()) return false;
  // Stored before the item's events, so a handler that asks for the selected index gets the new
  // one.
  selectedIndex_ = index;
  const std::weak_ptr<zbase::WeakFlag> itemAlive = item->ShareWeakFlag();
  item->SelectAsOption(raiseEvent);
  // An item destroyed by its own handler ends the work here, without scrolling, focus or the
  // list's Select; the result then says only whether the list survived.
  if (alive.expired() || itemAlive.expired()) return !alive.expired();
  EnsureVisible(item->GetPosition());
  if (takeFocus) {
    item->RequestFocus();
    if (alive.expired()) return false;
  }
  if (window && raiseEvent) RaiseSelect(index, previous);
  return true;
}

void ListBox::RaiseSelect(int32_t index, int32_t previous) {
  RaiseEvent(EventKind::Select, static_cast<WPARAM>(index), static_cast<LPARAM>(previous));
}

void ListBox::DispatchItemEvent(EventArgs* event) {
  if (event) DispatchEvent(*event);
}

void ListBox::EnsureVisible(const RECT& rect) {
  const POINT scroll = GetScrollPos();
  const RECT moved = OffsetRectBy(rect, -scroll.x, -scroll.y);
  RECT view = GetContentRect();
  if (ScrollBar* bar = GetHorizontalScrollBar(); bar && bar->IsVisible()) view.bottom -= bar->fixedHeight;
  const bool inside =
      moved.left >= view.left && moved.top >= view.top && moved.right <= view.right && moved.bottom <= view.bottom;
  if (!inside) {
    // The shift just reaches the hidden edge: with a view from 0 to 100 and a rect shown at 90 to
    // 130, dy is 30. If a rect sticks out on both sides, the right or bottom edge wins, as the
    // later tests overwrite the earlier ones.
    LONG dx = 0;
    LONG dy = 0;
    if (moved.left < view.left) dx = moved.left - view.left;
    if (moved.right > view.right) dx = moved.right - view.right;
    if (moved.top < view.top) dy = moved.top - view.top;
    if (moved.bottom > view.bottom) dy = moved.bottom - view.bottom;
    SetScrollPos(POINT{scroll.x + dx, scroll.y + dy});
    return;
  }
  // A list inside an item of another list is brought into that list's view too.
  if (ListContainerElement* outer = AsItem(parent); outer && outer->GetListOwner()) {
    outer->GetListOwner()->EnsureVisible(moved);
  }
}

void ListBox::StopScrollAnimation() { LineAnimation().StopAndReset(); }

void ListBox::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"scrollselect") {
    scrollSelect_ = value == L"true";
    return;
  }
  ScrollableBox::ApplyAttribute(name, value);
}

void ListBox::HandleEvent(EventArgs& event) {
  if (!AcceptsMouse() && IsMouseEvent(event.kind)) {
    if (parent) {
      parent->DispatchEvent(event);
    } else {
      ScrollableBox::HandleEvent(event);
    }
    return;
  }
  switch (event.kind) {
    case EventKind::KeyDown:
      switch (event.keyChar) {
        case VK_END: SelectWithFocus(FindSelectable(GetCount() - 1, false)); return;
        case VK_HOME: SelectWithFocus(FindSelectable(0, false)); return;
        case VK_UP: SelectWithFocus(FindSelectable(selectedIndex_ - 1, false)); return;
        case VK_DOWN: SelectWithFocus(FindSelectable(selectedIndex_ + 1, true)); return;
        default: break;
      }
      break;
    case EventKind::ButtonDown:
    case EventKind::ButtonUp:
      return;
    case EventKind::ScrollWheel:
      if (!scrollSelect_) break;
      // The cast restores the sign: a stored -120 would compare as a huge positive number while
      // unsigned. Zero or less steps down the list.
      if (static_cast<int32_t>(static_cast<LONG_PTR>(event.wParam)) <= 0) {
        SelectWithFocus(FindSelectable(selectedIndex_ + 1, true));
      } else {
        SelectWithFocus(FindSelectable(selectedIndex_ - 1, false));
      }
      return;
    default:
      break;
  }
  ScrollableBox::HandleEvent(event);
}

bool ListBox::OnButtonDown(EventArgs&) {
  const bool enabledNow = IsEnabled();
  if (enabledNow) {
    state = ControlState::Pushed;
    SetMouseCapture(true);
    Invalidate();
  }
  StopScrollAnimation();
  return enabledNow;
}

}  // namespace ui
