/*
 * Scrolls children that keep their unscrolled places: the scroll position lives in the two bars
 * and is applied when painting and hit testing, so a scroll step moves no child. Placing the box
 * arranges and indexes the children, then compares the content with the view to set the bars'
 * ranges, which can place the box again. Lines, pages, wheel, touch and animation frames end in
 * SetScrollPos, which moves the bars, updates the background images near the view and raises
 * ScrollChange. A change to the child list makes the index invalid until the next arrangement.
 */
#include "ui/controls/scrollable_box.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "ui/controls/scroll_bar.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/image_spec.h"
#include "ui/core/render/auto_clip.h"
#include "ui/core/render/render_context.h"
#include "ui/core/window.h"

namespace ui {
namespace {

// The first paint of any scrollable box in the process runs the image pass once.
bool firstPaintImagePass = true;

// The curve of a line scroll: constant speed, then a uniform slow-down to rest.
constexpr double kLineSlowDownFactor = -0.012;
constexpr double kLineSlowDownRatio = 0.5;
// The slide of the content into place when the view jumps to the end.
constexpr double kEndSlideSpeedUpRatio = 0.3;
constexpr double kEndSlideSpeedUpFactor = 0.003;
constexpr double kEndSlideSlowDownRatio = 0.7;
constexpr int32_t kEndSlideMaxMilliseconds = 650;

int32_t ScaledUnit(const std::wstring& value) { return DpiScale::Instance().ScaleInt(ParseLayoutInt(value)); }

// The wheel delta the window put in wParam: the signed value of the message.
int32_t WheelDelta(const EventArgs& event) { return static_cast<int32_t>(static_cast<LONG_PTR>(event.wParam)); }

}  // namespace

ScrollableBox::ScrollableBox(std::unique_ptr<Layout> layout) : Box(std::move(layout)) {}

ScrollableBox::~ScrollableBox() {
  // The animations stop before the bars go, since their frames scroll through the bars.
  lineAnimation_.StopAndReset();
  endSlideAnimation_.StopAndReset();
  horizontalBar_.reset();
  verticalBar_.reset();
}

// Lets the next paint of a scrollable box, whichever it is, run the image pass again.
void ScrollableBox::ResetFirstPaintImagePass() { firstPaintImagePass = true; }

int32_t ScrollableBox::RangeOf(const ScrollBar* bar) { return bar ? static_cast<int32_t>(bar->GetScrollRange()) : 0; }

// This decides throughout whether an axis scrolls. It asks for a range and not for visibility,
// because an auto-hide bar is often hidden while its axis scrolls.
bool ScrollableBox::Scrollable(const ScrollBar* bar) { return bar && bar->GetScrollRange() != 0; }

void ScrollableBox::SetOwner(Window* owner, Box* container, bool initialize) {
  // The bars are not in the child list, so the owner has to be handed to them here. Their
  // container is this box, not the box's own container.
  if (verticalBar_) verticalBar_->SetOwner(owner, this, initialize);
  if (horizontalBar_) horizontalBar_->SetOwner(owner, this, initialize);
  Box::SetOwner(owner, container, initialize);
}

void ScrollableBox::SetPosition(const RECT& rect) {
  // Whether the view is at the end has to be read first, because PlaceContent can change the
  // range. Content that grew then moves the view along to the new end, without a second
  // arrangement and without a slide.
  const bool atEnd = holdEnd_ && Scrollable(verticalBar_.get()) && GetScrollPos().y == RangeOf(verticalBar_.get());
  PlaceContent(rect);
  if (atEnd && Scrollable(verticalBar_.get())) EndDown(false, false);
}

void ScrollableBox::PlaceContent(const RECT& rect) {
  Control::SetPosition(rect);
  const RECT padding = layout_->GetPadding();
  const RECT content{rect.left + padding.left, rect.top + padding.top, rect.right - padding.right,
                     rect.bottom - padding.bottom};
  // The children are arranged before the bars are processed, since a bar's range comes from the
  // measured size. Processing a bar may call SetPosition again and so run this method nested.
  const SIZE size = ArrangeInScrollArea(content);
  ProcessVerticalScrollBar(rect, size.cy);
  ProcessHorizontalScrollBar(rect, size.cx);
}

SIZE ScrollableBox::ArrangeInScrollArea(const RECT& content) {
  // An empty box reports a size of 0, which lets the bars drop their range. The index is still
  // rebuilt, so that it keeps no pointers to former children.
  if (children_.empty()) {
    IndexChildren();
    return SIZE{0, 0};
  }
  RECT area = content;
  if (!barsFloat_) {
    // Bars that do not float take their thickness away from the children. A bar that has no range
    // yet takes nothing, so ProcessScrollBar places the box again when one becomes needed.
    if (Scrollable(verticalBar_.get())) area.right -= verticalBar_->fixedWidth;
    if (Scrollable(horizontalBar_.get())) area.bottom -= horizontalBar_->fixedHeight;
  }
  const SIZE size = layout_->ArrangeChildren(children_, area);
  IndexChildren();
  const bool vertical = Scrollable(verticalBar_.get());
  const bool horizontal = Scrollable(horizontalBar_.get());
  if (vertical || horizontal) {
    // Where each child starts along the scrolled axis; the horizontal axis wins when both scroll.
    const int32_t margin = layout_->GetChildMargin();
    // Holds one start for each child; the last child's own size is not needed. Heights of 20, 30
    // and 40 with a margin of 5 give 0, 25 and 60.
    childOffsets_.assign(1, 0);
    int32_t sum = 0;
    for (size_t i = 0; i + 1 < children_.size(); ++i) {
      const RECT r = children_[i]->GetPosition();
      sum += (horizontal ? r.right - r.left : r.bottom - r.top) + margin;
      childOffsets_.push_back(sum);
    }
  }
  return size;
}

void ScrollableBox::IndexChildren() {
  sortedChildren_.clear();
  floatingChildren_.clear();
  // The image pass remembers its run as indexes into the sorted list, and these mean nothing once
  // the list is rebuilt.
  imagesTracked_ = false;
  std::vector<Control*> placed;
  placed.reserve(children_.size());
  for (Control* child : children_) {
    if (child->isFloat) {
      floatingChildren_.push_back(child);
    } else if (child->IsVisible()) {
      // Hidden children are left out, so one that is shown later enters the index with the next
      // arrangement.
      placed.push_back(child);
    }
  }
  // Starts and ends must both be non-decreasing, because ChildrenMeeting searches by the ends and
  // stops by the starts.
  auto follows = [&placed](bool vertical) {
    for (size_t i = 1; i < placed.size(); ++i) {
      const RECT a = placed[i - 1]->GetPosition();
      const RECT b = placed[i]->GetPosition();
      if (vertical ? (b.top < a.top || b.bottom < a.bottom) : (b.left < a.left || b.right < a.right)) return false;
    }
    return true;
  };
  childrenSorted_ = true;
  // Vertical is tried first, so a row of children with equal tops and bottoms counts as vertical
  // too. The searches stay correct for it but do not narrow the run.
  if (follows(true)) {
    sortedVertical_ = true;
  } else if (follows(false)) {
    sortedVertical_ = false;
  } else {
    childrenSorted_ = false;
  }
  if (childrenSorted_) sortedChildren_ = std::move(placed);
}

bool ScrollableBox::AddAt(Control* child, int32_t index) {
  // The flags drop before the base call, so that an index rebuilt during that call would stay
  // valid.
  childrenSorted_ = false;
  imagesTracked_ = false;
  return Box::AddAt(child, index);
}

bool ScrollableBox::Remove(Control* child) {
  childrenSorted_ = false;
  imagesTracked_ = false;
  // The lists hold plain pointers, so they are emptied before the child can go away.
  sortedChildren_.clear();
  floatingChildren_.clear();
  return Box::Remove(child);
}

void ScrollableBox::RemoveAll() {
  childrenSorted_ = false;
  imagesTracked_ = false;
  sortedChildren_.clear();
  floatingChildren_.clear();
  Box::RemoveAll();
}

bool ScrollableBox::SetItemIndex(Control* child, int32_t index) {
  childrenSorted_ = false;
  imagesTracked_ = false;
  return Box::SetItemIndex(child, index);
}

void ScrollableBox::ChildrenMeeting(const RECT& area, std::vector<Control*>& out) const {
  out.clear();
  // Without a valid index this returns the children that do not float, wherever they lie and
  // hidden ones included, so a caller has to check visibility itself.
  if (!childrenSorted_) {
    for (Control* child : children_) {
      if (!child->isFloat) out.push_back(child);
    }
    return;
  }
  const bool vertical = sortedVertical_;
  const LONG from = vertical ? area.top : area.left;
  const LONG to = vertical ? area.bottom : area.right;
  // Ends are non-decreasing: the first child that ends after `from` starts the run.
  auto first = std::partition_point(sortedChildren_.begin(), sortedChildren_.end(), [&](Control* child) {
    const RECT r = child->GetPosition();
    return (vertical ? r.bottom : r.right) <= from;
  });
  // The area is half-open and in unscrolled coordinates. With children at 0-20, 25-55 and 60-100,
  // an area from 20 to 60 yields just the second: the first ends at 20, and the third starts at
  // 60, where the loop stops.
  for (auto it = first; it != sortedChildren_.end(); ++it) {
    const RECT r = (*it)->GetPosition();
    if ((vertical ? r.top : r.left) >= to) break;
    out.push_back(*it);
  }
}

void ScrollableBox::ProcessVerticalScrollBar(const RECT& rect, int32_t contentHeight) {
  ProcessScrollBar(verticalBar_.get(), rect, contentHeight);
}

void ScrollableBox::ProcessHorizontalScrollBar(const RECT& rect, int32_t contentWidth) {
  ProcessScrollBar(horizontalBar_.get(), rect, contentWidth);
}

void ScrollableBox::ProcessScrollBar(ScrollBar* bar, const RECT& rect, int32_t content) {
  if (!bar) return;
  const bool vertical = !bar->IsHorizontal();
  const RECT padding = layout_->GetPadding();
  const int32_t view = vertical ? (rect.bottom - rect.top) - padding.top - padding.bottom
                                : (rect.right - rect.left) - padding.left - padding.right;
  if (bar->GetScrollRange() == 0) {
    // The content fits and the bar was not in use, so nothing changes.
    if (view >= content) return;
    // Just became needed: the bar takes its range, and the box is placed again around it.
    bar->SetScrollRange(content - view);
    bar->SetScrollPos(0);
    // The flag marks the nested placement, in which the bar already takes its room. Without it,
    // content that fits beside the bar but not without it would drop the bar, need it again and
    // place the box without end.
    arranging_ = true;
    SetPosition(position);
    arranging_ = false;
    return;
  }
  const int32_t overflow = content - view;
  if (overflow < 1 && !arranging_) {
    // The content fits again. Position and range go to 0 and the box is placed once more, so that
    // the children get back the room of a bar that does not float. Content of 150 in a view of 200
    // has an overflow of -50 and ends here.
    bar->SetScrollPos(0);
    bar->SetScrollRange(0);
    SetPosition(position);
    return;
  }
  // Along the right edge, or the bottom edge, inside the bars' own padding.
  const RECT& inset = scrollBarPadding_;
  bar->SetPosition(vertical ? RECT{rect.right - inset.right - bar->fixedWidth, rect.top + inset.top,
                                   rect.right - inset.right, rect.bottom - inset.bottom}
                            : RECT{rect.left + inset.left, rect.bottom - inset.bottom - bar->fixedHeight,
                                   rect.right - inset.right, rect.bottom - inset.bottom});
  // An unchanged range ends the work here, which also lets nested placements settle.
  if (bar->GetScrollRange() == overflow) return;
  const int64_t before = bar->GetScrollPos();
  bar->SetScrollRange(std::abs(overflow));
  // The bar cuts its position to a smaller range. If that moved it, the box is placed again to
  // match.
  if (bar->GetScrollPos() < before) SetPosition(position);
}

void ScrollableBox::SetAcceptsMouse(bool accepts) {
  // The bars follow the box's setting; as they are not children, the base class cannot be relied
  // on to reach them.
  if (verticalBar_) verticalBar_->SetAcceptsMouse(accepts);
  if (horizontalBar_) horizontalBar_->SetAcceptsMouse(accepts);
  Box::SetAcceptsMouse(accepts);
}

POINT ScrollableBox::ScrollOffsetOf(const PlaceHolder* child) const {
  // Bars and floating children stay in place while the content scrolls, so they have no offset.
  if (!child || child == verticalBar_.get() || child == horizontalBar_.get() || child->isFloat) return POINT{0, 0};
  return GetScrollPos();
}

void ScrollableBox::ScrollIntoView(const RECT& area) {
  const POINT scroll = GetScrollPos();
  // The area arrives in unscrolled coordinates and is moved to where it shows now, so that it can
  // be compared with the view.
  RECT shown = OffsetRectBy(area, -scroll.x, -scroll.y);
  RECT view = GetContentRect();
  if (Scrollable(verticalBar_.get())) view.right -= verticalBar_->fixedWidth;
  if (Scrollable(horizontalBar_.get())) view.bottom -= horizontalBar_->fixedHeight;
  // The near edge wins when the area is larger than the view.
  LONG dx = 0;
  LONG dy = 0;
  if (shown.right > view.right) dx = shown.right - view.right;
  // Tests the edge as it would be after the first correction. In a view from 0 to 100, an area
  // shown from 50 to 250 first asks for 150; its start would then lie at -100, so the shift
  // becomes 50 and the start meets the view's.
  if (shown.left - dx < view.left) dx = shown.left - view.left;
  if (shown.bottom > view.bottom) dy = shown.bottom - view.bottom;
  if (shown.top - dy < view.top) dy = shown.top - view.top;
  if (dx != 0 || dy != 0) {
    // At once, not animated: a line scroll still running would carry the view away again.
    if (lineAnimation_.playing) {
      lineAnimation_.StopAndReset();
      // Stopping the animation early must also lift the event block, as its completion callback
      // does at a normal end.
      noScrollEvent = false;
    }
    SetScrollPos(POINT{scroll.x + dx, scroll.y + dy});
    // The position is read back because SetScrollPos may have cut it. The base call then gets the
    // area as it really shows.
    const POINT now = GetScrollPos();
    shown = OffsetRectBy(area, -now.x, -now.y);
  }
  Box::ScrollIntoView(shown);
}

POINT ScrollableBox::GetScrollPos() const {
  const ScrollBar* h = horizontalBar_.get();
  const ScrollBar* v = verticalBar_.get();
  return POINT{Scrollable(h) ? static_cast<LONG>(h->GetScrollPos()) : 0,
               Scrollable(v) ? static_cast<LONG>(v->GetScrollPos()) : 0};
}

POINT ScrollableBox::GetScrollRange() const {
  return POINT{RangeOf(horizontalBar_.get()), RangeOf(verticalBar_.get())};
}

void ScrollableBox::SetScrollPos(POINT target) {
  const LONG verticalRange = RangeOf(verticalBar_.get());
  // An animated line scroll can aim past either end. The first frame outside the range is cut to
  // the end and stops the animation, so it does not go on pushing against the limit.
  if (target.y < 0 || target.y > verticalRange) {
    target.y = std::clamp<LONG>(target.y, 0, verticalRange);
    lineAnimation_.StopAndReset();
  }
  int64_t dy = 0;
  int64_t dx = 0;
  if (ScrollBar* bar = verticalBar_.get(); Scrollable(bar) && bar->GetScrollPos() != target.y) {
    const int64_t before = bar->GetScrollPos();
    bar->SetScrollPos(target.y);
    // Measured from the bar and not from the target, because the bar clamps what it is given. A
    // request that moves nothing then returns below without a repaint or an event.
    dy = bar->GetScrollPos() - before;
  }
  if (ScrollBar* bar = horizontalBar_.get(); Scrollable(bar) && bar->GetScrollPos() != target.x) {
    const int64_t before = bar->GetScrollPos();
    bar->SetScrollPos(target.x);
    dx = bar->GetScrollPos() - before;
  }
  if (dx == 0 && dy == 0) return;
  RunImagePass(dy > 0);
  Invalidate();
  // Raised last, so that a handler finds the bars and images already at the new position.
  if (window && !noScrollEvent) RaiseEvent(EventKind::ScrollChange);
}

void ScrollableBox::RunImagePass(bool forward) {
  const POINT scroll = GetScrollPos();
  // Moves the view into the children's unscrolled coordinates and widens it above and below, so
  // that images load shortly before they come into view. Visible children that miss the band
  // release theirs.
  RECT band = OffsetRectBy(position, scroll.x + renderOffset.x, scroll.y + renderOffset.y);
  band.top -= kScrollImageBand;
  band.bottom += kScrollImageBand;
  auto visit = [&](Control* child) {
    if (!child->IsVisible() || child->isFloat) return;
    if (!IsRectEmpty(IntersectRects(child->GetPosition(), band))) {
      child->PreloadBkImage();
    } else {
      child->ReleaseBkImage();
    }
  };
  if (!childrenSorted_ || !sortedVertical_) {
    if (forward) {
      for (Control* child : children_) visit(child);
    } else {
      for (auto it = children_.rbegin(); it != children_.rend(); ++it) visit(*it);
    }
    return;
  }
  // Stacked children: only those near the old or the new view can change, so a step costs
  // what is near the view, not what the whole list holds.
  auto bound = [this](LONG y, bool byBottom) {
    return static_cast<size_t>(
        std::partition_point(sortedChildren_.begin(), sortedChildren_.end(),
                             [&](Control* child) {
                               const RECT r = child->GetPosition();
                               return (byBottom ? r.bottom : r.top) <= y;
                             }) -
        sortedChildren_.begin());
  };
  // The children from first up to but not including last meet the band. The - 1 keeps out a child
  // that starts exactly at the band's end.
  const size_t first = bound(band.top, true);
  const size_t last = bound(band.bottom - 1, false);
  size_t from = first;
  size_t to = last;
  if (!imagesTracked_) {
    // Without a previous run it is unknown which children hold images, so the whole list is
    // visited once.
    from = 0;
    to = sortedChildren_.size();
  } else {
    // The old and new runs are joined, so children that left the band are visited and released.
    // Going from 10-19 to 15-24 visits 10 to 24, releases 10 to 14 and preloads the rest.
    from = std::min(first, loadedFirst_);
    to = std::max(last, loadedLast_);
  }
  // Visiting in the direction of the scroll reaches the children left behind first, so their
  // images are released before new ones are loaded.
  if (forward) {
    for (size_t i = from; i < to; ++i) visit(sortedChildren_[i]);
  } else {
    for (size_t i = to; i > from; --i) visit(sortedChildren_[i - 1]);
  }
  loadedFirst_ = first;
  loadedLast_ = last;
  imagesTracked_ = true;
}

void ScrollableBox::SetScrollPosY(int32_t y) { SetScrollPos(POINT{GetScrollPos().x, y}); }

void ScrollableBox::SetScrollPosX(int32_t x) { SetScrollPos(POINT{x, GetScrollPos().y}); }

void ScrollableBox::ClearNoScrollEventY() { noScrollEvent = false; }

void ScrollableBox::ClearNoScrollEventX() { noScrollEvent = false; }

void ScrollableBox::AnimateLine(int32_t from, int32_t target, bool vertical) {
  AnimationPlayer& player = lineAnimation_;
  // Both axes share this one player, so its values and callbacks are set anew for each scroll. The
  // target is not limited to the range here; SetScrollPos does that frame by frame.
  player.startValue = from;
  player.endValue = target;
  player.speedUpRatio = 0;
  player.SetSlowDownFactor(kLineSlowDownFactor);
  player.slowDownRatio = kLineSlowDownRatio;
  player.totalTime = -1;
  if (vertical) {
    player.frameCallback = BindWeak([this](int32_t value) { SetScrollPosY(value); });
    player.completionCallback = BindWeak([this] { ClearNoScrollEventY(); });
  } else {
    player.frameCallback = BindWeak([this](int32_t value) { SetScrollPosX(value); });
    player.completionCallback = BindWeak([this] { ClearNoScrollEventX(); });
  }
  player.Start();
}

void ScrollableBox::LineUp(int32_t step, bool animate) { LineScroll(true, -1, step, animate); }

void ScrollableBox::LineDown(int32_t step, bool animate) { LineScroll(true, 1, step, animate); }

void ScrollableBox::LineLeft(int32_t step, bool animate) { LineScroll(false, -1, step, animate); }

void ScrollableBox::LineRight(int32_t step, bool animate) { LineScroll(false, 1, step, animate); }

void ScrollableBox::LineScroll(bool vertical, int32_t direction, int32_t step, bool animate) {
  // A step of -1 stands for the scroll unit set for the axis.
  if (step == -1) step = vertical ? verticalScrollUnit_ : horizontalScrollUnit_;
  const POINT at = GetScrollPos();
  const int32_t from = vertical ? at.y : at.x;
  const int32_t range = RangeOf(vertical ? verticalBar_.get() : horizontalBar_.get());
  // Already at that end, so there is nothing to animate.
  if (direction < 0 ? from <= 0 : from >= range) return;
  if (!animate) {
    int32_t to = from + direction * step;
    if (direction < 0) to = std::max(to, 0);
    SetScrollPos(vertical ? POINT{at.x, to} : POINT{to, at.y});
    return;
  }
  // Steps taken while a scroll still runs add up: they go on from where the last one ends.
  int32_t base = from;
  if (lineAnimation_.playing) {
    // At 40 on the way to 100, another 60 down aims for 160, not 100. A step in the opposite
    // direction starts from where the view is: min(40, 100) = 40.
    base = direction < 0 ? std::min(from, lineAnimation_.endValue) : std::max(from, lineAnimation_.endValue);
  }
  AnimateLine(from, base + direction * step, vertical);
}

// A vertical page is the view less the padding and less a scrolling horizontal bar; a
// horizontal page is the view less the padding.
int32_t ScrollableBox::PageExtent(bool vertical) const {
  const RECT padding = layout_->GetPadding();
  if (!vertical) return (position.right - position.left) - padding.left - padding.right;
  int32_t page = (position.bottom - position.top) - padding.top - padding.bottom;
  if (Scrollable(horizontalBar_.get())) page -= horizontalBar_->fixedHeight;
  return page;
}

void ScrollableBox::PageUp() {
  const POINT at = GetScrollPos();
  // SetScrollPos cuts the last page short: at 50 with a page of 200 the view goes to 0.
  SetScrollPos(POINT{at.x, at.y - PageExtent(true)});
}

void ScrollableBox::PageDown() {
  const POINT at = GetScrollPos();
  SetScrollPos(POINT{at.x, at.y + PageExtent(true)});
}

void ScrollableBox::PageLeft() {
  const POINT at = GetScrollPos();
  SetScrollPos(POINT{at.x - PageExtent(false), at.y});
}

void ScrollableBox::PageRight() {
  const POINT at = GetScrollPos();
  SetScrollPos(POINT{at.x + PageExtent(false), at.y});
}

void ScrollableBox::HomeUp() { SetScrollPos(POINT{GetScrollPos().x, 0}); }

void ScrollableBox::HomeLeft() { SetScrollPos(POINT{0, GetScrollPos().y}); }

void ScrollableBox::EndRight() { SetScrollPos(POINT{RangeOf(horizontalBar_.get()), GetScrollPos().y}); }

void ScrollableBox::EndDown(bool arrange, bool slide) {
  // Arranging first brings the range up to date, so that the jump reaches the real end of the
  // content.
  if (arrange) PlaceContent(position);
  const POINT at = GetScrollPos();
  const int32_t range = RangeOf(verticalBar_.get());
  // The render offset counts as part of where the content shows. A second call during a slide,
  // with the view already at the end and an offset of -120, gives a distance of 120, so the new
  // slide starts where the old one is.
  const int32_t distance = range - at.y - renderOffset.y;
  if (slide && Scrollable(verticalBar_.get()) && distance > 0) {
    // The content jumps to the end and slides the rest of the way in.
    AnimationPlayer& player = endSlideAnimation_;
    // At 700 in a range of 1000 the distance is 300. The view jumps to 1000 with an offset of
    // -300, which still shows 700, and the frames bring the offset to 0.
    player.startValue = -distance;
    player.endValue = 0;
    player.speedUpRatio = kEndSlideSpeedUpRatio;
    player.SetSpeedUpFactor(kEndSlideSpeedUpFactor);
    player.slowDownRatio = kEndSlideSlowDownRatio;
    player.totalTime = -1;
    player.maxTotalTime = kEndSlideMaxMilliseconds;
    player.frameCallback = BindWeak([this](int32_t value) { SetInOutOffsetY(value); });
    player.Start();
  }
  SetScrollPos(POINT{at.x, range});
}

void ScrollableBox::ScrollUpBy(int32_t pixels) {
  const POINT at = GetScrollPos();
  // At the top there is nothing to do; a step larger than what is left is cut by SetScrollPos.
  if (at.y > 0) SetScrollPos(POINT{at.x, at.y - pixels});
}

void ScrollableBox::ScrollDownBy(int32_t pixels) {
  const POINT at = GetScrollPos();
  if (at.y < RangeOf(verticalBar_.get())) SetScrollPos(POINT{at.x, at.y + pixels});
}

void ScrollableBox::EnableScrollBar(bool vertical, bool horizontal) {
  auto make = [this](bool isHorizontal) {
    auto bar = std::make_unique<ScrollBar>();
    // The direction is set before the bar knows its box, since SetHorizontal would otherwise lay
    // out the box around a bar that is not finished.
    if (isHorizontal) bar->SetHorizontal(true);
    bar->Control::SetVisible(false);
    // A new bar has a range of 100 and would count as scrolling, so it is set to 0 until a
    // placement finds an overflow.
    bar->SetScrollRange(0);
    bar->SetOwnerBox(this);
    bar->SetOwner(window, nullptr, false);
    bar->parent = this;
    bar->ApplyClassNames(isHorizontal ? L"hscrollbar" : L"vscrollbar");
    return bar;
  };
  if (!vertical) {
    // Switching a bar off destroys it along with its position. One that is already there is kept
    // as it is when switched on again.
    verticalBar_.reset();
  } else if (!verticalBar_) {
    verticalBar_ = make(false);
  }
  if (!horizontal) {
    horizontalBar_.reset();
  } else if (!horizontalBar_) {
    horizontalBar_ = make(true);
  }
  Relayout();
}

ScrollBar* ScrollableBox::GetVerticalScrollBar() const { return verticalBar_.get(); }

ScrollBar* ScrollableBox::GetHorizontalScrollBar() const { return horizontalBar_.get(); }

void ScrollableBox::SetMouseWheelEnabled(bool value) { wheelEnabled_ = value; }

void ScrollableBox::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  const bool flag = value == L"true";
  if (name == L"vscrollbar") {
    EnableScrollBar(flag, horizontalBar_ != nullptr);
  } else if (name == L"vscrollbarstyle") {
    // Creates the bar if needed, so the pointer is valid on the next line. The other bar keeps its
    // present state.
    EnableScrollBar(true, horizontalBar_ != nullptr);
    verticalBar_->ApplyAttributeString(value);
  } else if (name == L"hscrollbar") {
    EnableScrollBar(verticalBar_ != nullptr, flag);
  } else if (name == L"hscrollbarstyle") {
    EnableScrollBar(verticalBar_ != nullptr, true);
    horizontalBar_->ApplyAttributeString(value);
  } else if (name == L"scrollbarpadding") {
    RECT padding = ParseRectList(value);
    DpiScale::Instance().ScaleRect(padding);
    scrollBarPadding_ = padding;
  } else if (name == L"vscrollunit") {
    verticalScrollUnit_ = ScaledUnit(value);
  } else if (name == L"hscrollunit") {
    horizontalScrollUnit_ = ScaledUnit(value);
  } else if (name == L"scrollbarfloat") {
    barsFloat_ = flag;
  } else if (name == L"holdend") {
    holdEnd_ = flag;
  } else {
    Box::ApplyAttribute(name, value);
  }
}

void ScrollableBox::PaintChildren(IRenderContext* context, const RECT& dirty) {
  if (IsRectEmpty(IntersectRects(dirty, position))) return;
  const RECT content = GetContentRect();
  const RECT visible = IntersectRects(dirty, content);
  if (!IsRectEmpty(visible)) {
    const POINT scroll = GetScrollPos();
    const POINT shift{scroll.x + renderOffset.x, scroll.y + renderOffset.y};
    // The dirty part goes into the children's unscrolled coordinates, to pick those to paint. With
    // a scroll of 300, a part from 0 to 200 becomes 300 to 500.
    const RECT area = OffsetRectBy(visible, shift.x, shift.y);
    std::vector<Control*> meeting;
    ChildrenMeeting(area, meeting);
    AutoClip clip(context, content);
    // Children paint at their unscrolled places and the moved origin brings them into view. The
    // clip keeps them out of the box's padding.
    const POINT old = context->OffsetWindowOrg(scroll);
    for (Control* child : meeting) {
      if (child->IsVisible()) child->PaintLayer(context, area);
    }
    // The old origin must be back before the floating children and the bars are painted, because
    // these do not scroll.
    context->SetWindowOrg(old);
  }
  for (Control* child : childrenSorted_ ? floatingChildren_ : children_) {
    if (child->isFloat && child->IsVisible()) child->PaintLayer(context, dirty);
  }
  if (horizontalBar_ && horizontalBar_->IsVisible()) horizontalBar_->PaintLayer(context, dirty);
  // The bars are painted last, over the content; FindMatching asks them first for the same reason.
  if (verticalBar_ && verticalBar_->IsVisible()) verticalBar_->PaintLayer(context, dirty);
  if (firstPaintImagePass) {
    firstPaintImagePass = false;
    RunImagePass(true);
  }
}

Control* ScrollableBox::FindMatching(FindControlProc visitor, void* data, uint32_t flags, POINT) {
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  const bool hitTest = (flags & kFindHitTest) != 0;
  if (hitTest && !RectContains(position, *static_cast<POINT*>(data))) return nullptr;
  // The bars get the point as it is, before the scroll offset is added, since they do not move
  // with the content.
  if (verticalBar_) {
    if (Control* found = verticalBar_->FindMatching(visitor, data, flags)) return found;
  }
  if (horizontalBar_) {
    if (Control* found = horizontalBar_->FindMatching(visitor, data, flags)) return found;
  }
  if (hitTest && !IsMouseChildEnabled()) return Control::FindMatching(visitor, data, flags);
  const POINT scroll = GetScrollPos();
  // The index helps just a hit test. Other searches, and those that want the box itself first, go
  // through the base class with the scroll offset.
  if (!hitTest || !childrenSorted_ || (flags & kFindMeFirst)) return Box::FindMatching(visitor, data, flags, scroll);
  // A hit test asks only the children under the point and the floating ones.
  const POINT point = *static_cast<POINT*>(data);
  POINT moved{point.x + scroll.x, point.y + scroll.y};
  std::vector<Control*> candidates;
  // An area of one pixel at the scrolled point picks the children along the sorted axis; each
  // child then tests the point itself.
  ChildrenMeeting(RECT{moved.x, moved.y, moved.x + 1, moved.y + 1}, candidates);
  if (!floatingChildren_.empty()) {
    // Floating children lie over the stacked ones in child order.
    candidates.insert(candidates.end(), floatingChildren_.begin(), floatingChildren_.end());
    std::stable_sort(candidates.begin(), candidates.end(),
                     [this](Control* a, Control* b) { return GetItemIndex(a) < GetItemIndex(b); });
  }
  // Later children paint over earlier ones, so the topmost is found first by going backwards.
  if (flags & kFindTopFirst) std::reverse(candidates.begin(), candidates.end());
  const RECT content = GetContentRect();
  for (Control* child : candidates) {
    Control* found = child->FindMatching(visitor, &moved, flags);
    if (!found) continue;
    // A child scrolled partly out of the content area is clipped there when painted, so it must
    // not be hit there either.
    if (!found->isFloat && !RectContains(content, point)) continue;
    return found;
  }
  return Control::FindMatching(visitor, data, flags);
}

void ScrollableBox::ClearImageCache() {
  Box::ClearImageCache();
  if (horizontalBar_) horizontalBar_->ClearImageCache();
  if (verticalBar_) verticalBar_->ClearImageCache();
}

void ScrollableBox::HandleEvent(EventArgs& event) {
  // A box that takes no mouse input hands these events to its parent before its own scrolling sees
  // them.
  if (!AcceptsMouse() && IsMouseEvent(event.kind)) {
    if (parent) {
      parent->DispatchEvent(event);
    } else {
      Control::HandleEvent(event);
    }
    return;
  }
  ScrollBar* vertical = verticalBar_.get();
  ScrollBar* horizontal = horizontalBar_.get();
  // The vertical axis goes first, and the horizontal branch is reached when the vertical one does
  // not scroll. Events that neither branch returns from end in Control::HandleEvent.
  if (Scrollable(vertical) && vertical->IsEnabled()) {
    switch (event.kind) {
      case EventKind::KeyDown:
        if (!AcceptsKeyboard()) break;
        switch (event.keyChar) {
          case VK_PRIOR: PageUp(); return;
          case VK_NEXT: PageDown(); return;
          case VK_END: EndDown(true, true); return;
          case VK_HOME: HomeUp(); return;
          case VK_UP: LineUp(-1, true); return;
          case VK_DOWN: LineDown(-1, true); return;
          default: break;
        }
        break;
      case EventKind::ScrollWheel: {
        if (!wheelEnabled_) break;
        const int32_t delta = WheelDelta(event);
        if (delta >= 1) {
          // The wheel delta serves directly as the distance, so a usual notch of 120 moves 120
          // units. The event counts as used even at the end of the range and is not passed on.
          LineUp(delta, true);
        } else {
          LineDown(-delta, true);
        }
        return;
      }
      case EventKind::TouchDown:
      case EventKind::PointerDown:
        if (!IsEnabled()) break;
        // Capture keeps the moves coming when the finger leaves the box. The move and up cases
        // check for it, so a touch that began elsewhere does not scroll.
        SetMouseCapture(true);
        lastTouchPoint_ = event.mousePoint;
        return;
      case EventKind::TouchMove:
      case EventKind::PointerMove: {
        if (!HasMouseCapture()) break;
        const int32_t dy = event.mousePoint.y - lastTouchPoint_.y;
        if (dy == 0) return;
        // The distance is taken from one move to the next, so the last point must advance each
        // time.
        lastTouchPoint_ = event.mousePoint;
        // The content follows the finger.
        if (dy >= 1) {
          ScrollUpBy(dy);
        } else {
          ScrollDownBy(-dy);
        }
        return;
      }
      case EventKind::TouchUp:
      case EventKind::PointerUp:
        if (!HasMouseCapture()) break;
        SetMouseCapture(false);
        lastTouchPoint_ = event.mousePoint;
        return;
      default:
        break;
    }
  } else if (Scrollable(horizontal) && horizontal->IsEnabled()) {
    if (event.kind == EventKind::KeyDown && AcceptsKeyboard()) {
      switch (event.keyChar) {
        case VK_PRIOR: PageLeft(); return;
        case VK_NEXT: PageRight(); return;
        case VK_END: EndRight(); return;
        case VK_HOME: HomeLeft(); return;
        // With just the horizontal axis scrolling, the up, down, page and wheel input moves the
        // view sideways.
        case VK_UP: LineLeft(-1, true); return;
        case VK_DOWN: LineRight(-1, true); return;
        default: break;
      }
    } else if (event.kind == EventKind::ScrollWheel && wheelEnabled_) {
      const int32_t delta = WheelDelta(event);
      if (delta >= 1) {
        LineLeft(delta, true);
      } else {
        LineRight(-delta, true);
      }
      return;
    }
  }
  Control::HandleEvent(event);
}

bool ScrollableBox::OnMouseEnter(EventArgs& event) {
  if (!Control::OnMouseEnter(event)) return false;
  for (ScrollBar* bar : {verticalBar_.get(), horizontalBar_.get()}) {
    // A bar that does not auto-hide is left alone here; it is shown when it gains a range.
    if (Scrollable(bar) && bar->IsEnabled() && bar->IsAutoHide()) bar->SetVisibleAnimated(true);
  }
  return true;
}

bool ScrollableBox::OnMouseLeave(EventArgs& event) {
  if (!Control::OnMouseLeave(event)) return false;
  for (ScrollBar* bar : {verticalBar_.get(), horizontalBar_.get()}) {
    // A thumb still being dragged keeps its bar in view. ScrollBar::OnButtonUp hides it later if
    // the release falls outside the box.
    if (Scrollable(bar) && bar->IsEnabled() && bar->IsAutoHide() && bar->ThumbState() != ControlState::Pushed) {
      bar->SetVisibleAnimated(false);
    }
  }
  return true;
}

}  // namespace ui
