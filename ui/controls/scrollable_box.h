// ui::ScrollableBox: a box whose children may need more room than it has. Children keep their
// laid-out positions in content coordinates; scrolling only changes a view offset, held by up
// to two owned scroll bars. The box scrolls by lines (animated), pages and to either end, by
// keys, the wheel and touch drags, paints and hit-tests its children through the offset and
// raises ScrollChange whenever the offset moves. Lists and the rich edit build on it.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/animation_player.h"
#include "ui/core/box.h"

namespace ui {

class ScrollBar;

// How far beyond the view a child's background image is kept loaded.
inline constexpr int32_t kScrollImageBand = 730;
// The default step of a line scroll, in pixels.
inline constexpr int32_t kDefaultScrollUnit = 30;

class ScrollableBox : public Box {
 public:
  explicit ScrollableBox(std::unique_ptr<Layout> layout = nullptr);
  ~ScrollableBox() override;

  void SetOwner(Window* window, Box* parent, bool initialize) override;
  void SetPosition(const RECT& rect) override;
  void SetAcceptsMouse(bool accepts) override;
  Control* FindMatching(FindControlProc visitor, void* data, uint32_t flags, POINT offset = {0, 0}) override;
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void PaintChildren(IRenderContext* context, const RECT& dirty) override;
  void ClearImageCache() override;
  void HandleEvent(EventArgs& event) override;
  bool OnMouseEnter(EventArgs& event) override;
  bool OnMouseLeave(EventArgs& event) override;
  POINT ScrollOffsetOf(const PlaceHolder* child) const override;
  void ScrollIntoView(const RECT& area) override;
  // Changes of the child list drop the index of stacked children until the next arrange.
  bool AddAt(Control* child, int32_t index) override;
  bool Remove(Control* child) override;
  void RemoveAll() override;
  bool SetItemIndex(Control* child, int32_t index) override;

  virtual POINT GetScrollPos() const;
  virtual POINT GetScrollRange() const;
  virtual void SetScrollPos(POINT position);
  virtual void SetScrollPosY(int32_t y);
  virtual void ClearNoScrollEventY();
  virtual void SetScrollPosX(int32_t x);
  virtual void ClearNoScrollEventX();
  // A step of -1 is the axis's scroll unit.
  virtual void LineUp(int32_t step = -1, bool animate = true);
  virtual void LineDown(int32_t step = -1, bool animate = true);
  virtual void LineLeft(int32_t step = -1, bool animate = true);
  virtual void LineRight(int32_t step = -1, bool animate = true);
  virtual void PageUp();
  virtual void PageDown();
  virtual void HomeUp();
  virtual void EndDown(bool arrange = true, bool slide = true);
  virtual void PageLeft();
  virtual void PageRight();
  virtual void HomeLeft();
  virtual void EndRight();
  virtual void ScrollUpBy(int32_t pixels);
  virtual void ScrollDownBy(int32_t pixels);
  virtual void EnableScrollBar(bool vertical, bool horizontal);
  virtual ScrollBar* GetVerticalScrollBar() const;
  virtual ScrollBar* GetHorizontalScrollBar() const;
  virtual void ProcessVerticalScrollBar(const RECT& rect, int32_t contentHeight);
  virtual void ProcessHorizontalScrollBar(const RECT& rect, int32_t contentWidth);
  virtual void SetMouseWheelEnabled(bool enabled);
  // The horizontal line step ("hscrollunit").
  int32_t HorizontalScrollUnit() const { return horizontalScrollUnit_; }
  virtual SIZE ArrangeInScrollArea(const RECT& content);

  // While set, a moving view raises no ScrollChange; an owner sets it before an animated
  // scroll whose frames it does not want reported.
  bool noScrollEvent = false;
  const std::vector<int32_t>& ChildOffsets() const { return childOffsets_; }
  AnimationPlayer& LineAnimation() { return lineAnimation_; }
  // The process-wide first-paint image pass; tests start each box afresh.
  static void ResetFirstPaintImagePass();

 protected:
  // The line animation towards `target` on one axis (the frames set that axis).
  void AnimateLine(int32_t from, int32_t target, bool vertical);
  // The range of a bar, 0 for a missing one.
  static int32_t RangeOf(const ScrollBar* bar);
  static bool Scrollable(const ScrollBar* bar);

 private:
  void PlaceContent(const RECT& rect);
  // Loads the background images of children near the view and releases the others; with
  // `forward` the children are visited front to back.
  void RunImagePass(bool forward);
  // The children that meet `area` (content coordinates), in order: a binary search over the
  // stacked children when the layout keeps them sorted along the scrolled axis, else all.
  void ChildrenMeeting(const RECT& area, std::vector<Control*>& out) const;
  void IndexChildren();
  void ProcessScrollBar(ScrollBar* bar, const RECT& rect, int32_t content);
  // A line scroll along one axis, backwards (direction -1) or forwards (1).
  void LineScroll(bool vertical, int32_t direction, int32_t step, bool animate);
  int32_t PageExtent(bool vertical) const;

  std::unique_ptr<ScrollBar> verticalBar_;
  std::unique_ptr<ScrollBar> horizontalBar_;
  int32_t verticalScrollUnit_ = kDefaultScrollUnit;
  int32_t horizontalScrollUnit_ = kDefaultScrollUnit;
  bool arranging_ = false;
  bool holdEnd_ = false;
  bool barsFloat_ = true;
  RECT scrollBarPadding_ = {0, 0, 0, 0};
  POINT lastTouchPoint_ = {-1, -1};
  AnimationPlayer lineAnimation_;
  AnimationPlayer endSlideAnimation_;
  bool wheelEnabled_ = true;
  std::vector<int32_t> childOffsets_;
  // The children in order along the scrolled axis, when every placed child follows the one
  // before it (stacked layouts); empty otherwise. Floating children are kept apart.
  std::vector<Control*> sortedChildren_;
  std::vector<Control*> floatingChildren_;
  bool sortedVertical_ = true;
  bool childrenSorted_ = false;
  // The children whose images the last pass loaded (indexes into sortedChildren_).
  size_t loadedFirst_ = 0;
  size_t loadedLast_ = 0;
  bool imagesTracked_ = false;
};

}  // namespace ui
