// The arranging strategy of a box. The plain layout places every child freely by its margin
// and alignment inside the box (children overlap); the vertical and horizontal layouts stack
// them.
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

}  // namespace ui
