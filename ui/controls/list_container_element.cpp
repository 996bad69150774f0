/*
 * Turns an option box into a row of a list. A request to select goes to the owning list, which
 * keeps the single index and calls back through SelectAsOption, bypassing the override of
 * SetSelected that would otherwise recurse. Mouse events the row does not accept are handed to the
 * list.
 */
#include "ui/controls/list_container_element.h"

#include <windows.h>

#include "ui/core/event_args.h"

namespace ui {
ListContainerElement::ListContainerElement() {
  SetTextStyle(kListItemTextStyle);
  receivesPointer = false;
  // A list item is a row, not a mark beside a text: its looks stay where the layout puts them.
  mirroredForRightToLeft = false;
}

void ListContainerElement::SetSelected(bool selected, bool notify) {
  if (!IsEnabled() || !selected || !owner_) return;
  owner_->SelectItem(index_, false, notify);
}

void ListContainerElement::SetVisibleAnimated(bool show) {
  if (show) {
    animator.Appear();
  } else {
    animator.Disappear();
  }
  if (IsVisible() || !IsSelected()) return;
  // Cleared here as well, so that an item without a list does not stay marked while hidden.
  selected_ = false;
  if (owner_) owner_->SelectItem(-1, false, true);
}

void ListContainerElement::HandleEvent(EventArgs& event) {
  if (!AcceptsMouse() && IsMouseEvent(event.kind)) {
    if (owner_) {
      owner_->DispatchItemEvent(&event);
    } else {
      Control::HandleEvent(event);
    }
    return;
  }
  switch (event.kind) {
    case EventKind::InternalDoubleClick:
      if (CanActivate() && window) RaiseEvent(EventKind::DoubleClick);
      return;
    case EventKind::KeyDown:
      if (IsEnabled() && event.keyChar == VK_RETURN) {
        if (CanActivate() && window) RaiseEvent(EventKind::Return);
        return;
      }
      break;
    case EventKind::InternalMenu:
      if (IsEnabled()) {
        // Handlers of the selection or of Menu may destroy the item. Selecting comes first so that
        // a Menu handler finds the item selected.
        const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
        SetSelected(true, true);
        if (alive.expired()) return;
        RaiseEvent(EventKind::Menu);
        if (alive.expired()) return;
        Invalidate();
        return;
      }
      break;
    default:
      break;
  }
  OptionTemplate<Box>::HandleEvent(event);
}

}  // namespace ui
