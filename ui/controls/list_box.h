// ui::ListBox: a scrolling container whose list items can be selected, one at a time. The list
// keeps the selected index through insertions, removals and moves, moves it with the arrow,
// Home and End keys (and with the wheel when "scrollselect" is set), keeps the selected item in
// view and raises Select (new index in wParam, previous in lParam) when it changes. Other
// controls may sit in a list too; only list items are selectable. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/controls/list_container_element.h"
#include "ui/controls/scrollable_box.h"

namespace ui {

class ListBox : public ScrollableBox, public IListOwner {
 public:
  explicit ListBox(std::unique_ptr<Layout> layout = nullptr);

  bool SetItemIndex(Control* child, int32_t index) override;
  bool Add(Control* child) override;
  bool Remove(Control* child) override;
  void RemoveAll() override;
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void HandleEvent(EventArgs& event) override;
  bool OnButtonDown(EventArgs& event) override;

  virtual void ScrollItemToTop(Control* child);
  virtual void ScrollItemToTopByName(const std::wstring& name);
  virtual Control* GetTopVisibleItem() const;

  int32_t GetSelectedIndex() const override { return selectedIndex_; }
  bool SelectItem(int32_t index, bool takeFocus, bool raiseEvent) override;
  void DispatchItemEvent(EventArgs* event) override;
  void EnsureVisible(const RECT& rect) override;
  void StopScrollAnimation() override;

  bool AddItemAt(Control* child, int32_t index);
  bool RemoveItemAt(int32_t index);

  // The nearest selectable item (a visible, enabled list item) from `start` (clamped to the
  // children) in the direction given; a backward search that finds none searches forward from
  // 0. -1 when there is none.
  int32_t FindSelectable(int32_t start, bool forward) const;

  bool IsScrollSelect() const { return scrollSelect_; }

 protected:
  // Raises the list's Select for a selection that moved from `previous` to `index`; a list
  // whose items stand for rows of data reports the rows instead.
  virtual void RaiseSelect(int32_t index, int32_t previous);
  // Records which child holds the selection, without touching any item or raising events.
  void SetSelectedIndexQuietly(int32_t index) { selectedIndex_ = index; }

 private:
  // Gives the list items from `first` to `last` (both included) their positions as index.
  void Renumber(int32_t first, int32_t last);
  void SelectWithFocus(int32_t index) { SelectItem(index, true, true); }

  bool scrollSelect_ = false;
  int32_t selectedIndex_ = -1;
};

// A new list box for "ListBox", "VListBox", "HListBox" or "TileListBox", owned by the caller;
// null for another tag.
ListBox* CreateListBoxForTag(const std::wstring& tag);

}  // namespace ui
