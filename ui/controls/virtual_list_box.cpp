/*
 * Shows a long list of rows with a small set of element controls that are moved and refilled as
 * the list scrolls. Scrolling, resizing and layout lead to ReArrangeChildren, which finds the
 * first row in view, places the elements around it and has FillRow load them through the provider.
 * rowOfElement_ runs parallel to the child list and links an element back to its row, which
 * SyncSelection needs to mark the right one. InitElements must follow SetDataProvider, since
 * without a provider it creates nothing.
 */
#include "ui/controls/virtual_list_box.h"

#include <windows.h>

#include <algorithm>

#include "ui/controls/scroll_bar.h"
#include "ui/core/event_args.h"

namespace ui {

VirtualListBox::VirtualListBox() : ListBox(std::make_unique<VirtualLayout>()) {}

// A negative provider count becomes 0. The cap keeps rows times height within 32 bits: at height
// 30 it is 1073741823 / 30 = 35791394 rows, and later rows are not offered.
int32_t VirtualListBox::RowCount() const {
  if (!provider_) return 0;
  int64_t rows = std::max(provider_->GetElementCount(), 0);
  if (elementHeight_ > 0) rows = std::min<int64_t>(rows, kMaxVirtualContentHeight / elementHeight_);
  return static_cast<int32_t>(rows);
}

int32_t VirtualListBox::ContentHeight() const {
  return elementHeight_ > 0 ? RowCount() * elementHeight_ : 0;
}

bool VirtualListBox::IsVirtual() const { return elementHeight_ > 0 && GetCount() < RowCount(); }

int32_t VirtualListBox::RowOfElement(int32_t elementIndex) const {
  if (elementIndex < 0 || static_cast<size_t>(elementIndex) >= rowOfElement_.size()) return -1;
  return rowOfElement_[static_cast<size_t>(elementIndex)];
}

RECT VirtualListBox::RowArea() const { return hasRowArea_ ? rowArea_ : GetContentRect(); }

bool VirtualListBox::AppendElement() {
  Control* element = provider_->CreateElement();
  if (!element || !Add(element)) return false;
  rowOfElement_.resize(static_cast<size_t>(GetCount()), -1);
  return true;
}

void VirtualListBox::FillRow(int32_t k, int32_t row, int32_t rows) {
  if (static_cast<size_t>(k) >= rowOfElement_.size()) rowOfElement_.resize(static_cast<size_t>(k) + 1, -1);
  const bool holds = row >= 0 && row < rows;
  rowOfElement_[static_cast<size_t>(k)] = holds ? row : -1;
  if (holds) provider_->FillElement(GetItemAt(k), row);
}

void VirtualListBox::InitElements(int32_t maxCount) {
  maxElementCount_ = maxCount;
  if (!provider_) return;
  if (!GetVerticalScrollBar()) EnableScrollBar(true, GetHorizontalScrollBar() != nullptr);
  const int32_t rows = RowCount();
  knownRows_ = rows;
  const int32_t wanted = std::min(maxCount, rows);
  while (GetCount() < wanted && AppendElement()) FillRow(GetCount() - 1, GetCount() - 1, rows);
  SyncSelection();
}

void VirtualListBox::Refresh() {
  const int32_t rows = RowCount();
  knownRows_ = rows;
  const int32_t before = GetCount();
  // The selection is put back on the element that shows its row once the rows are filled
  // again; taking it off first keeps the removals below from selecting another row.
  if (ListContainerElement* item = dynamic_cast<ListContainerElement*>(GetItemAt(GetSelectedIndex()))) {
    item->SetSelectedFlag(false);
    item->Invalidate();
  }
  SetSelectedIndexQuietly(-1);
  if (selectedRow_ >= rows) selectedRow_ = -1;
  if (rows < before) {
    // Elements leave from the front and the map loses its first entry with each, so the two stay
    // aligned: 10 elements for 6 rows drop 4.
    for (int32_t i = 0; i < before - rows && GetCount() > 0; ++i) {
      if (!RemoveItemAt(0)) break;
      if (!rowOfElement_.empty()) rowOfElement_.erase(rowOfElement_.begin());
    }
  } else if (provider_) {
    const int32_t wanted = std::min(rows, maxElementCount_);
    while (GetCount() < wanted && AppendElement()) {
    }
  }
  if (IsVirtual() && rows > 0) {
    ClampScrollTo(rows);
  } else {
    for (int32_t k = 0; k < GetCount(); ++k) FillRow(k, k, rows);
  }
  // Placed at once, so that the scroll range is the new content's before anything scrolls.
  ListBox::SetPosition(position);
  if (IsVirtual()) ReArrangeChildren(true);
  SyncSelection();
  Relayout();
}

// 100 rows of height 30 in a view 200 high scroll to 3000 - 200 = 2800 at most. The base setter is
// called directly, as this class's SetScrollPos would rearrange elements in the middle of Refresh.
void VirtualListBox::ClampScrollTo(int32_t rows) {
  const RECT area = RowArea();
  const int32_t view = std::max<int32_t>(area.bottom - area.top, 0);
  const int32_t last = std::max(rows * elementHeight_ - view, 0);
  const POINT at = GetScrollPos();
  if (at.y > last) ScrollableBox::SetScrollPos(POINT{at.x, last});
}

void VirtualListBox::RefreshIfRowsChanged() {
  if (provider_ && maxElementCount_ > 0 && RowCount() != knownRows_) Refresh();
}

void VirtualListBox::ReArrangeChildren(bool force) {
  if (!force && !arrangedOnce_) {
    arrangedOnce_ = true;
    force = true;
  }
  const int32_t rows = RowCount();
  const int32_t elements = GetCount();
  const int32_t h = elementHeight_;
  // Without a positive height there are no rows to reuse elements for (and nothing to divide by).
  if (h <= 0 || elements == 0 || elements >= rows) return;
  const RECT area = RowArea();
  const int32_t y = GetScrollPos().y;
  bool upward = true;
  // Element positions do not include the scroll offset. With 10 elements of height 30 placed from
  // 0 and a view 200 high, scrolling down to 100 gives 300 - 200 - 100 = 0 and nothing moves; at
  // 101 the elements are placed again.
  if (!force) {
    if (area.bottom <= area.top) return;
    if (y < previousScrollPos_) {
      if (GetItemAt(0)->GetPosition().top - area.top <= y) return;
    } else {
      if (GetItemAt(elements - 1)->GetPosition().bottom - area.bottom - y >= 0) return;
      upward = false;
    }
  }
  const int32_t first = y / h;
  const int32_t top = area.top + h * first;
  // Scrolling up, the elements not needed for the view wait above it, holding the rows before.
  int32_t above = 0;
  // For 10 elements of height 30, a view 200 high and y = 300, first is 10 and above is 10 - 6 - 1
  // = 3: the elements hold rows 7 to 16, or 10 to 19 when moving down. Rows outside the list are
  // marked -1.
  if (upward) above = std::max(elements - std::max<int32_t>((area.bottom - area.top) / h, 0) - 1, 0);
  for (int32_t k = 0; k < elements; ++k) {
    const int32_t rowTop = top + (k - above) * h;
    GetItemAt(k)->SetPosition(RECT{area.left, rowTop, area.right, rowTop + h});
    FillRow(k, first - above + k, rows);
  }
  SyncSelection();
}

// When no element shows the selected row, the list's selected index becomes -1 but selectedRow_
// keeps the row, so the look returns once an element shows it again.
void VirtualListBox::SyncSelection() {
  int32_t holder = -1;
  for (int32_t k = 0; k < GetCount(); ++k) {
    const bool shows = selectedRow_ >= 0 && holder < 0 && RowOfElement(k) == selectedRow_;
    if (shows) holder = k;
    auto* item = dynamic_cast<ListContainerElement*>(GetItemAt(k));
    if (!item || item->IsSelected() == shows) continue;
    item->SetSelectedFlag(shows);
    item->Invalidate();
  }
  SetSelectedIndexQuietly(holder);
}

// The weak flag is taken first because a handler of the selection event may destroy the list,
// after which no member may be touched.
bool VirtualListBox::SelectItem(int32_t index, bool takeFocus, bool raiseEvent) {
  const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
  previousSelectedRow_ = selectedRow_;
  // Set before the list's selection runs: bringing the item into view may refill the elements.
  selectedRow_ = RowOfElement(index);
  const bool selected = ListBox::SelectItem(index, takeFocus, raiseEvent);
  if (!selected && !alive.expired()) selectedRow_ = -1;
  return selected;
}

// The indices passed in belong to reused elements, so the rows saved by SelectItem are sent in
// their place.
void VirtualListBox::RaiseSelect(int32_t, int32_t) {
  RaiseEvent(EventKind::Select, static_cast<WPARAM>(selectedRow_), static_cast<LPARAM>(previousSelectedRow_));
}

void VirtualListBox::RemoveAll() {
  ListBox::RemoveAll();
  rowOfElement_.clear();
  selectedRow_ = -1;
  if (ScrollBar* bar = GetVerticalScrollBar(); bar && bar->GetScrollPos() != 0) {
    bar->SetScrollPos(0);
    bar->SetPosition(bar->GetPosition());
  }
  previousScrollPos_ = 0;
  arrangedOnce_ = false;
}

// The old position is stored before the base class moves, because ReArrangeChildren compares it
// with the new one to tell the direction.
void VirtualListBox::SetScrollPos(POINT target) {
  RefreshIfRowsChanged();
  previousScrollPos_ = GetScrollPos().y;
  ScrollableBox::SetScrollPos(target);
  if (IsVirtual()) ReArrangeChildren(false);
}

void VirtualListBox::SetPosition(const RECT& rect) {
  RefreshIfRowsChanged();
  const bool changed = !RectsEqual(rect, position);
  ListBox::SetPosition(rect);
  if (changed && IsVirtual()) ReArrangeChildren(true);
}

void VirtualListBox::OnArrowKeyDown(uint16_t) {}

void VirtualListBox::OnArrowKeyUp(uint16_t) {}

void VirtualListBox::HandleEvent(EventArgs& event) {
  const bool arrow = event.keyChar == VK_UP || event.keyChar == VK_DOWN;
  if (event.kind == EventKind::KeyDown) {
    switch (event.keyChar) {
      case VK_END: SetScrollPosY(GetScrollRange().y); return;
      case VK_HOME: SetScrollPosY(0); return;
      case VK_UP:
      case VK_DOWN: OnArrowKeyDown(event.keyChar); return;
      default: break;
    }
  } else if (event.kind == EventKind::KeyUp && arrow) {
    OnArrowKeyUp(event.keyChar);
    return;
  }
  ListBox::HandleEvent(event);
}

// The area is handed over first because ReArrangeChildren places the rows in it.
SIZE VirtualLayout::ArrangeChildren(const std::vector<Control*>& children, RECT rect) {
  auto* list = dynamic_cast<VirtualListBox*>(owner);
  if (list) list->SetRowArea(rect);
  if (!list || !list->IsVirtual()) return VLayout::ArrangeChildren(children, rect);
  list->ReArrangeChildren(false);
  return SIZE{rect.right - rect.left, list->ContentHeight()};
}

}  // namespace ui
