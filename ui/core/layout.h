// The arranging strategy of a box. The plain layout places every child freely by its margin
// and alignment inside the box (children overlap); the vertical and horizontal layouts stack
// them, sharing what is left among the children that stretch; the tile layout puts them in
// rows of equal cells.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui {

class Box;
class Control;

class Layout {
 public:
  Layout() = default;
  virtual ~Layout() = default;

  virtual bool SetAttribute(const std::wstring& name, const std::wstring& value);
  // Places the children inside `rect` (the box minus the padding); returns the size they use.
  virtual SIZE ArrangeChildren(const std::vector<Control*>& children, RECT rect);
  // What the box needs for its content for an available size, padding included.
  virtual SIZE EstimateChildrenSize(const std::vector<Control*>& children, SIZE available);
  virtual RECT GetPadding() const { return padding_; }
  virtual void SetPadding(const RECT& padding, bool scale);
  virtual int32_t GetChildMargin() const { return childMargin_; }
  virtual void SetChildMargin(int32_t margin);

  // Places one child by its margin, size limits and alignment inside `rect`.
  static SIZE PlaceFloatChild(Control* child, RECT rect);

  Box* owner = nullptr;

 protected:
  RECT padding_ = {0, 0, 0, 0};
  int32_t childMargin_ = 0;
};

class VLayout : public Layout {
 public:
  SIZE ArrangeChildren(const std::vector<Control*>& children, RECT rect) override;
  SIZE EstimateChildrenSize(const std::vector<Control*>& children, SIZE available) override;
};

class HLayout : public Layout {
 public:
  SIZE ArrangeChildren(const std::vector<Control*>& children, RECT rect) override;
  SIZE EstimateChildrenSize(const std::vector<Control*>& children, SIZE available) override;
};

// Rows of `columns` cells; with an item width the column count follows from the width of the
// content instead. Each child is centred in its cell; a row is as high as its highest child.
class TileLayout : public Layout {
 public:
  bool SetAttribute(const std::wstring& name, const std::wstring& value) override;
  SIZE ArrangeChildren(const std::vector<Control*>& children, RECT rect) override;
  SIZE EstimateChildrenSize(const std::vector<Control*>& children, SIZE available) override;

  int32_t GetColumns() const { return columns_; }
  SIZE GetItemSize() const { return itemSize_; }

 private:
  // The height of the row that starts with children[first] (indexes into `placed`).
  int32_t RowHeight(const std::vector<Control*>& placed, size_t first, int32_t cellWidth, int32_t extra) const;

  int32_t columns_ = 1;
  SIZE itemSize_ = {0, 0};
};

}  // namespace ui
