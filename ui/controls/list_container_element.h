// ui::ListContainerElement, the selectable item of a list, and ui::IListOwner, the small
// interface through which an item and its list talk. An item is an option box that knows its
// list and its index there; selecting it always goes through the list, which keeps the one
// selected index. UI thread only.
#pragma once

#include <cstdint>

#include "ui/controls/option.h"

namespace ui {

struct EventArgs;

class IListOwner {
 public:
  virtual ~IListOwner() = default;

  // -1 for none.
  virtual int32_t GetSelectedIndex() const = 0;
  // Clears the current selection, then selects the item at `index`; false (and nothing
  // selected) for a negative index or an item that is missing, hidden, disabled or no list item.
  virtual bool SelectItem(int32_t index, bool takeFocus, bool raiseEvent) = 0;
  // An item's event for the list's own handling.
  virtual void DispatchItemEvent(EventArgs* event) = 0;
  // Scrolls so that `rect` (window coordinates of the content, unscrolled) is in view.
  virtual void EnsureVisible(const RECT& rect) = 0;
  virtual void StopScrollAnimation() = 0;
};

// The text style of an item: vertically centred, single line, no clipping, end ellipsis.
inline constexpr UINT kListItemTextStyle = 0x8124;

class ListContainerElement : public OptionTemplate<Box> {
 public:
  ListContainerElement();

  // Hides or shows with the fade; a selected item that ends up hidden leaves the selection.
  void SetVisibleAnimated(bool visible) override;
  void HandleEvent(EventArgs& event) override;
  // Only selecting does something: it asks the list to select this item.
  void SetSelected(bool selected, bool notify) override;

  int32_t GetIndex() const { return index_; }
  void SetIndex(int32_t index) { index_ = index; }
  IListOwner* GetListOwner() const { return owner_; }
  void SetListOwner(IListOwner* owner) { owner_ = owner; }

  // For the list: the option's own selection, and the flag set or cleared without events.
  void SelectAsOption(bool notify) { OptionTemplate<Box>::SetSelected(true, notify); }
  void SetSelectedFlag(bool selected) { selected_ = selected; }

 private:
  int32_t index_ = -1;
  IListOwner* owner_ = nullptr;
};

}  // namespace ui
