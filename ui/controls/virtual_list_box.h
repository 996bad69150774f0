// ui::VirtualListBox: a list for long data sets. It keeps a fixed number of element controls of
// one height and reuses them while the user scrolls: a data provider creates the elements and
// fills an element with the data of a row. The scroll range covers every row (count x element
// height) although only the elements exist; when the rows are few enough for each to have its
// own element, it behaves like a vertical list. Its arranging strategy is ui::VirtualLayout.
//
// The selection belongs to a row, not to the element that happens to show it: when elements
// are reused the selected look moves with the row, and Select carries the row (new row in
// wParam, previous row in lParam). UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/controls/list_box.h"

namespace ui {

// Implemented by the owner of the data; the list does not own it.
class IVirtualListProvider {
 public:
  virtual ~IVirtualListProvider() = default;

  // A new element control; the list takes it as a child and owns it.
  virtual Control* CreateElement() = 0;
  // Shows the data of `index` in `element`.
  virtual void FillElement(Control* element, int32_t index) = 0;
  // The number of rows.
  virtual int32_t GetElementCount() = 0;
};

// The tallest content the list offers, so that every row position fits a window coordinate.
inline constexpr int64_t kMaxVirtualContentHeight = 0x3FFFFFFF;

class VirtualListBox : public ListBox {
 public:
  VirtualListBox();

  void SetPosition(const RECT& rect) override;
  void HandleEvent(EventArgs& event) override;
  void RemoveAll() override;
  void SetScrollPos(POINT position) override;
  bool SelectItem(int32_t index, bool takeFocus, bool raiseEvent) override;

  virtual void SetDataProvider(IVirtualListProvider* provider) { provider_ = provider; }
  virtual void SetElementHeight(int32_t height) { elementHeight_ = height; }
  // Keeps at most `maxCount` elements (enough to cover the view and the row kept above it),
  // creating and filling those the rows need now. Turns the vertical scroll bar on, since the
  // rows beyond the elements can be reached only by scrolling.
  virtual void InitElements(int32_t maxCount);
  // Brings the elements in line with the provider's rows after the data changed; every row in
  // view is filled again.
  virtual void Refresh();
  // Up (38) and Down (40) in a virtual list reach these hooks instead of moving the selection.
  virtual void OnArrowKeyDown(uint16_t key);
  virtual void OnArrowKeyUp(uint16_t key);

  // Moves and refills elements so that they cover the view. Without `force` it does nothing
  // while the elements placed already cover it.
  void ReArrangeChildren(bool force);

  // Whether elements are reused: a positive element height and fewer elements than rows.
  bool IsVirtual() const;
  // The number of rows, 0 without a provider; bounded so that the content height stays within
  // kMaxVirtualContentHeight.
  int32_t RowCount() const;
  // count x element height, for the scroll range.
  int32_t ContentHeight() const;
  // The row element `elementIndex` shows, -1 for none.
  int32_t RowOfElement(int32_t elementIndex) const;
  // The selected row, -1 for none (it may lie outside the elements).
  int32_t GetSelectedRow() const { return selectedRow_; }
  IVirtualListProvider* GetDataProvider() const { return provider_; }
  int32_t GetElementHeight() const { return elementHeight_; }
  int32_t GetMaxElementCount() const { return maxElementCount_; }

  // For the layout: the area the rows are placed in.
  void SetRowArea(const RECT& area) {
    rowArea_ = area;
    hasRowArea_ = true;
  }

 protected:
  void RaiseSelect(int32_t index, int32_t previous) override;

 private:
  // Creates one element with the provider and appends it; false when the provider gives none.
  bool AppendElement();
  // Shows `row` in element `k`; a row outside [0, rows) leaves the element unfilled.
  void FillRow(int32_t k, int32_t row, int32_t rows);
  // Puts the selected look on the element that shows the selected row, and only there.
  void SyncSelection();
  // The provider's rows changed since the list last used them without a Refresh: refresh now,
  // so that no element is filled with a row the provider no longer has.
  void RefreshIfRowsChanged();
  // Keeps the scroll position within the content of `rows` rows.
  void ClampScrollTo(int32_t rows);
  RECT RowArea() const;

  IVirtualListProvider* provider_ = nullptr;
  int32_t elementHeight_ = 0;
  int32_t maxElementCount_ = 0;
  int32_t previousScrollPos_ = 0;
  bool arrangedOnce_ = false;
  // The row count the elements were last brought in line with.
  int32_t knownRows_ = 0;
  // The row each element shows, by child index; -1 for none.
  std::vector<int32_t> rowOfElement_;
  int32_t selectedRow_ = -1;
  int32_t previousSelectedRow_ = -1;
  RECT rowArea_ = {0, 0, 0, 0};
  bool hasRowArea_ = false;
};

// The vertical layout of a virtual list: in virtual mode the content is every row's height and
// the list places its elements itself; otherwise the elements stack as in a vertical list.
class VirtualLayout : public VLayout {
 public:
  SIZE ArrangeChildren(const std::vector<Control*>& children, RECT rect) override;
};

}  // namespace ui
