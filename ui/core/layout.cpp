/*
 * Measures children and gives them their positions inside a rectangle. The base layout lays them
 * over each other, `VLayout` and `HLayout` share one stacking algorithm through `StackAxis`, and
 * `TileLayout` fills rows of equal columns. Estimating adds the padding to the size the children
 * need; arranging uses the given rectangle as it stands and does not subtract padding itself. Both
 * skip invisible children when sizing or placing, and a measured extent of `kSizeStretch` means
 * that the layout chooses it. Attribute setters scale their pixel values for the DPI and ask the
 * owner for a new layout.
 */
#include "ui/core/layout.h"

#include <algorithm>

#include "ui/core/box.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/image_spec.h"

namespace ui {
namespace {

// The maximum is applied last and wins over a larger minimum: with minimum 100 and maximum 50, any
// width becomes 50.
int32_t ClampWidth(const Control* child, int32_t width) {
  width = std::max(width, child->minWidth);
  if (child->maxWidth >= 0) width = std::min(width, child->maxWidth);
  return width;
}

// A negative maximum sets no limit, on either axis: clamping to it would give a negative
// extent.
int32_t ClampHeight(const Control* child, int32_t height) {
  height = std::max(height, child->minHeight);
  if (child->maxHeight >= 0) height = std::min(height, child->maxHeight);
  return height;
}

}  // namespace

// True means the name was recognised, whatever the value; numbers that cannot be read count as 0.
bool Layout::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"padding") {
    SetPadding(ParseRectList(value), true);
    return true;
  }
  if (name == L"childmargin") {
    SetChildMargin(ParseLayoutInt(value));
    return true;
  }
  return false;
}

// `scale` is for values in layout units, as attributes give them; pass false for a padding that is
// already in device pixels.
void Layout::SetPadding(const RECT& padding, bool scale) {
  padding_ = padding;
  if (scale) DpiScale::Instance().ScaleRect(padding_);
  if (owner) owner->Relayout();
}

void Layout::SetChildMargin(int32_t margin) {
  childMargin_ = DpiScale::Instance().ScaleInt(margin);
  if (owner) owner->Relayout();
}

// Places one child by its alignments within `rect` less its margins, without regard to its
// siblings. The returned size leaves the margins out and is zero for an invisible child.
SIZE Layout::PlaceFloatChild(Control* child, RECT rect) {
  if (!child->IsVisible()) return SIZE{0, 0};
  const RECT m = child->Margin();
  const RECT inner{rect.left + m.left, rect.top + m.top, rect.right - m.right, rect.bottom - m.bottom};
  const SIZE available{inner.right - inner.left, inner.bottom - inner.top};
  SIZE size = child->MeasureSize(available);
  const int32_t availableWidth = std::max<int32_t>(available.cx, 0);
  if (child->fixedWidth == kSizeAuto && child->fixedHeight == kSizeAuto && child->maxWidth == -1 &&
      size.cx > availableWidth) {
    // Auto-sized content wider than the room wraps to the room.
    child->SetFixedWidth(availableWidth, false, true);
    // Measured again under the temporary fixed width to learn the height of the wrapped content.
    // The width then goes back to auto, so that a later layout with more room can widen the child
    // again.
    size = child->MeasureSize(available);
    child->SetFixedWidth(kSizeAuto, false, false);
  }
  int32_t width = size.cx == kSizeStretch ? std::max<int32_t>(available.cx, 0) : size.cx;
  width = ClampWidth(child, width);
  int32_t height = size.cy == kSizeStretch ? std::max<int32_t>(available.cy, 0) : size.cy;
  height = ClampHeight(child, height);
  LONG x = 0, y = 0;
  switch (child->horizontalAlignment) {
    case 0: x = inner.left; break;
    // Centres within the margins: with `inner` from 10 to 110 and a width of 40, x is 10 + 60 / 2
    // = 40.
    case 1: x = inner.left + (inner.right - width - inner.left) / 2; break;
    case 2: x = inner.right - width; break;
    // An alignment other than 0, 1 or 2 collapses the child to no width.
    default: width = 0; break;
  }
  switch (child->verticalAlignment) {
    case 0: y = inner.top; break;
    case 1: y = inner.top + (inner.bottom - height - inner.top) / 2; break;
    case 2: y = inner.bottom - height; break;
    default: height = 0; break;
  }
  child->SetPosition(RECT{x, y, x + width, y + height});
  return SIZE{width, height};
}

// Children do not push each other aside: each visible one gets the whole rectangle, and the result
// is the largest width and the largest height among them.
SIZE Layout::ArrangeChildren(const std::vector<Control*>& children, RECT rect) {
  SIZE used{0, 0};
  for (Control* child : children) {
    if (!child->IsVisible()) continue;
    SIZE placed = PlaceFloatChild(child, rect);
    used.cx = std::max(used.cx, placed.cx);
    used.cy = std::max(used.cy, placed.cy);
  }
  return used;
}

SIZE Layout::EstimateChildrenSize(const std::vector<Control*>& children, SIZE available) {
  SIZE size{-9999, -9999};
  for (Control* child : children) {
    if (!child->IsVisible()) continue;
    SIZE measured = child->MeasureSize(available);
    const RECT m = child->Margin();
    // Margins are added after the clamp: a measured 30 with a minimum of 40 and margins of 5 on
    // both sides asks for 50.
    size.cx = std::max<LONG>(size.cx, m.left + ClampWidth(child, measured.cx) + m.right);
    size.cy = std::max<LONG>(size.cy, m.top + ClampHeight(child, measured.cy) + m.bottom);
  }
  size.cx += padding_.left + padding_.right;
  size.cy += padding_.top + padding_.bottom;
  return size;
}

namespace {

// The stacking layouts are one algorithm along a main axis (down for VLayout, across for
// HLayout); the other axis only aligns each child.
struct StackAxis {
  bool vertical;

  LONG Main(SIZE s) const { return vertical ? s.cy : s.cx; }
  LONG Cross(SIZE s) const { return vertical ? s.cx : s.cy; }
  LONG MainStart(const RECT& r) const { return vertical ? r.top : r.left; }
  LONG CrossStart(const RECT& r) const { return vertical ? r.left : r.top; }
  LONG MainEnd(const RECT& r) const { return vertical ? r.bottom : r.right; }
  LONG CrossEnd(const RECT& r) const { return vertical ? r.right : r.bottom; }
  // Turns main and cross extents back into width and height, the reverse of `Main` and `Cross`.
  SIZE Make(LONG main, LONG cross) const { return vertical ? SIZE{cross, main} : SIZE{main, cross}; }
  int32_t ClampMain(const Control* c, int32_t v) const { return vertical ? ClampHeight(c, v) : ClampWidth(c, v); }
  int32_t ClampCross(const Control* c, int32_t v) const { return vertical ? ClampWidth(c, v) : ClampHeight(c, v); }
  int32_t CrossAlignment(const Control* c) const { return vertical ? c->horizontalAlignment : c->verticalAlignment; }
  RECT Place(LONG main, LONG mainExtent, LONG cross, LONG crossExtent) const {
    return vertical ? RECT{cross, main, cross + crossExtent, main + mainExtent}
                    : RECT{main, cross, main + mainExtent, cross + crossExtent};
  }
};

// Works in two passes: the first adds up what is fixed and counts the stretching children, the
// second places the children one after another. With 201 pixels, a gap of 5, one child of 50 and
// two stretching ones without margins, 60 are fixed, the share is 141 / 2 = 70, and the odd pixel
// makes the two 71 and 70.
SIZE ArrangeStack(const StackAxis& axis, const std::vector<Control*>& children, RECT rect, int32_t childMargin) {
  const SIZE content{rect.right - rect.left, rect.bottom - rect.top};
  const int32_t mainSpace = axis.Main(content);
  const int32_t crossSpace = axis.Cross(content);
  int32_t fixedTotal = 0, stretchCount = 0, count = 0;
  for (Control* child : children) {
    if (!child->IsVisible() || child->isFloat) continue;
    const RECT m = child->Margin();
    const int32_t measured = axis.Main(child->MeasureSize(content));
    if (measured == kSizeStretch) {
      ++stretchCount;
      // The margins of a stretching child are fixed space too; only its extent comes out of the
      // share.
      fixedTotal += axis.MainStart(m) + axis.MainEnd(m);
    } else {
      fixedTotal += axis.MainStart(m) + axis.ClampMain(child, measured) + axis.MainEnd(m);
    }
    ++count;
  }
  if (count > 1) fixedTotal += childMargin * (count - 1);
  int32_t share = stretchCount > 0 ? (mainSpace - fixedTotal) / stretchCount : 0;
  // When the fixed parts already exceed the room, stretching children get nothing beyond their
  // minimum, and the negative remainder below hands out no pixels.
  if (share < 0) share = 0;
  int32_t remainder = mainSpace - share * stretchCount - fixedTotal;

  int32_t along = axis.MainStart(rect), available = mainSpace, used = 0, widest = 0;
  for (Control* child : children) {
    if (!child->IsVisible()) continue;
    // Floating children take no space in the stack and count for no gap; they are aligned in the
    // whole rectangle.
    if (child->isFloat) {
      Layout::PlaceFloatChild(child, rect);
      continue;
    }
    const RECT m = child->Margin();
    available -= axis.MainStart(m);
    // Here the child is offered only what its predecessors left along the main axis, while the
    // first pass offered the whole content size.
    const SIZE measured = child->MeasureSize(axis.Make(available, crossSpace));
    int32_t extent = axis.Main(measured);
    if (extent == kSizeStretch) {
      extent = share;
      // Spreads the pixels lost in the division, one each to the first stretching children, so
      // that together they fill the room.
      if (remainder > 0) {
        ++extent;
        --remainder;
      }
    }
    // Limits apply to the share as well: a stretching child with a maximum of 30 and a share of 70
    // gets 30, and the other 40 are not handed to its siblings.
    extent = axis.ClampMain(child, extent);
    int32_t cross = axis.Cross(measured);
    if (cross == kSizeStretch) cross = crossSpace - axis.CrossStart(m) - axis.CrossEnd(m);
    // Margins wider than the room would make the stretched extent negative, hence the floor of 0.
    cross = axis.ClampCross(child, std::max(cross, 0));
    LONG crossAt = 0;
    switch (axis.CrossAlignment(child)) {
      case 0: crossAt = axis.CrossStart(rect) + axis.CrossStart(m); break;
      // Centres between the margins: with a space of 100, margins of 10 and 20 and an extent of
      // 30, the offset is (100 + 10 - 20 - 30) / 2 = 30.
      case 1: crossAt = axis.CrossStart(rect) + (crossSpace + axis.CrossStart(m) - axis.CrossEnd(m) - cross) / 2; break;
      case 2: crossAt = axis.CrossEnd(rect) - axis.CrossEnd(m) - cross; break;
      default: cross = 0; break;
    }
    child->SetPosition(axis.Place(along + axis.MainStart(m), extent, crossAt, cross));
    // Moves on by a gap after the last child too; the result below is therefore built from `used`
    // and counts one gap fewer than children.
    along += axis.MainStart(m) + extent + axis.MainEnd(m) + childMargin;
    available -= extent + axis.MainEnd(m) + childMargin;
    used += axis.MainStart(m) + extent + axis.MainEnd(m);
    widest = std::max(widest, cross);
  }
  // The main extent includes the children's margins, the cross extent does not.
  return axis.Make(used + (count > 1 ? childMargin * (count - 1) : 0), widest);
}

// Adds up the main extents and takes the largest cross extent, margins included in both. Unlike
// `ArrangeStack`, it hands out no shares, so the result is the least size that the stack asks for.
SIZE EstimateStack(const StackAxis& axis, const std::vector<Control*>& children, SIZE available,
                   int32_t childMargin, const RECT& padding) {
  LONG main = 0, cross = 0;
  int32_t count = 0;
  for (Control* child : children) {
    if (!child->IsVisible() || child->isFloat) continue;
    const SIZE measured = child->MeasureSize(available);
    const RECT m = child->Margin();
    cross = std::max<LONG>(cross, axis.CrossStart(m) + axis.ClampCross(child, axis.Cross(measured)) + axis.CrossEnd(m));
    // A stretching child takes only what its minimum asks for; its -1 is no size.
    const int32_t extent = axis.Main(measured) == kSizeStretch ? 0 : axis.Main(measured);
    main += axis.MainStart(m) + axis.ClampMain(child, extent) + axis.MainEnd(m);
    ++count;
  }
  if (count >= 2) main += childMargin * (count - 1);
  SIZE size = axis.Make(main, cross);
  size.cx += padding.left + padding.right;
  size.cy += padding.top + padding.bottom;
  return size;
}

}  // namespace

SIZE VLayout::ArrangeChildren(const std::vector<Control*>& children, RECT rect) {
  return ArrangeStack(StackAxis{true}, children, rect, childMargin_);
}

SIZE VLayout::EstimateChildrenSize(const std::vector<Control*>& children, SIZE available) {
  return EstimateStack(StackAxis{true}, children, available, childMargin_, padding_);
}

SIZE HLayout::ArrangeChildren(const std::vector<Control*>& children, RECT rect) {
  return ArrangeStack(StackAxis{false}, children, rect, childMargin_);
}

SIZE HLayout::EstimateChildrenSize(const std::vector<Control*>& children, SIZE available) {
  return EstimateStack(StackAxis{false}, children, available, childMargin_, padding_);
}

bool TileLayout::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"itemsize") {
    const POINT parsed = ParsePointList(value);
    SIZE size{DpiScale::Instance().ScaleInt(parsed.x), DpiScale::Instance().ScaleInt(parsed.y)};
    // Compared after scaling; an unchanged size causes no new layout.
    if (size.cx != itemSize_.cx || size.cy != itemSize_.cy) {
      itemSize_ = size;
      if (owner) owner->Relayout();
    }
    return true;
  }
  if (name == L"columns") {
    const int32_t columns = ParseLayoutInt(value);
    // Zero or a negative number is ignored, since `columns_` is used as a divisor, but the
    // attribute still counts as handled.
    if (columns > 0) {
      columns_ = columns;
      if (owner) owner->Relayout();
    }
    return true;
  }
  return Layout::SetAttribute(name, value);
}

// `first` must be the index of a row's first cell and `columns_` at least 1. The last row may be
// shorter, so the end is cut to the number of children.
int32_t TileLayout::RowHeight(const std::vector<Control*>& placed, size_t first, int32_t cellWidth,
                              int32_t extra) const {
  // Every cell of the row is measured with the width of its first cell.
  const int32_t firstCell = cellWidth + (extra > 0 ? 1 : 0);
  const size_t end = std::min(placed.size(), first + static_cast<size_t>(columns_));
  int32_t height = 0;
  for (size_t i = first; i < end; ++i) {
    Control* child = placed[i];
    const RECT m = child->Margin();
    const bool edge = i == first || i + 1 == static_cast<size_t>(first + columns_);
    const int32_t gap = edge ? childMargin_ / 2 : childMargin_;
    const int32_t room = ClampWidth(child, firstCell - m.left - m.right - gap);
    // The generous height lets the content take what it needs at this width; the tallest child
    // then sets the row.
    const int32_t childHeight = ClampHeight(child, child->MeasureSize(SIZE{room, 9999}).cy);
    height = std::max<int32_t>(height, m.top + childHeight + m.bottom);
  }
  return height;
}

SIZE TileLayout::ArrangeChildren(const std::vector<Control*>& children, RECT rect) {
  const int32_t width = rect.right - rect.left;
  // A set item width overrides the column count at each arrangement: 500 pixels with items of 120
  // make 4 columns. A rectangle narrower than one item gives 0, which the next line raises to 1.
  if (itemSize_.cx >= 1) columns_ = width / itemSize_.cx;
  if (columns_ == 0) columns_ = 1;
  const int32_t cellWidth = width / columns_;
  // The pixels left by the division go to the first cells of a row: 500 pixels in 3 columns make
  // cells of 167, 167 and 166.
  const int32_t extraPerRow = width - columns_ * cellWidth;

  // Gathered first so that an index in this list is a cell number, with hidden and floating
  // children leaving no holes.
  std::vector<Control*> placed;
  for (Control* child : children) {
    if (!child->IsVisible()) continue;
    if (child->isFloat) {
      PlaceFloatChild(child, rect);
      continue;
    }
    placed.push_back(child);
  }
  LONG x = rect.left, rowTop = rect.top;
  int32_t extra = extraPerRow, rowHeight = 0;
  LONG bottom = rect.top;
  for (size_t i = 0; i < placed.size(); ++i) {
    Control* child = placed[i];
    const bool rowStart = i % static_cast<size_t>(columns_) == 0;
    if (rowStart) {
      x = rect.left;
      extra = extraPerRow;
      // Needed before the first cell is placed, because children are centred in the height of the
      // whole row.
      rowHeight = RowHeight(placed, i, cellWidth, extra);
    }
    LONG right = x + cellWidth;
    if (extra > 0) {
      ++right;
      --extra;
    }
    const RECT m = child->Margin();
    // Half the gap goes to each side of a cell, so neighbouring cells are a full gap apart; an odd
    // gap of 5 gives 2 on each side.
    const LONG x0 = x + childMargin_ / 2 + m.left;
    const LONG x1 = right - childMargin_ / 2 - m.right;
    const LONG y0 = rowTop + m.top;
    const LONG y1 = rowTop + rowHeight;
    const SIZE measured = child->MeasureSize(SIZE{x1 - x0, y1 - y0});
    const int32_t w = ClampWidth(child, measured.cx == kSizeStretch ? x1 - x0 : measured.cx);
    const int32_t h = ClampHeight(child, measured.cy == kSizeStretch ? y1 - y0 : measured.cy);
    // Centres the child in its cell: from 5 to 105 with a width of 40, left is (110 - 40) / 2 =
    // 35.
    const LONG left = (x0 + x1 - w) / 2;
    const LONG top = (y0 + y1 - h) / 2;
    child->SetPosition(RECT{left, top, left + w, top + h});
    x = right;
    bottom = rowTop + rowHeight;
    const bool rowEnd = (i + 1) % static_cast<size_t>(columns_) == 0;
    // Only a full row moves the top down. `bottom` was taken before this step, so no gap is
    // counted below the last row.
    if (rowEnd) rowTop += rowHeight + childMargin_;
  }
  return SIZE{width, bottom - rect.top};
}

SIZE TileLayout::EstimateChildrenSize(const std::vector<Control*>& children, SIZE available) {
  // The qualified call runs Control's own measuring even when the owner overrides it, so an
  // override that asks its layout cannot lead back here.
  SIZE size{owner ? owner->Control::MeasureSize(available).cx : available.cx, 0};
  // The owner's rectangle is not known yet, so the columns come from its fixed width; a negative
  // width such as auto leaves no positive count and ends up as 1 below.
  if (itemSize_.cx >= 1 && owner) columns_ = owner->fixedWidth / itemSize_.cx;
  if (columns_ <= 0) columns_ = 1;
  int32_t count = 0;
  for (Control* child : children) {
    if (child->IsVisible()) ++count;
  }
  if (count == 0) return size;
  // Rounds up so that a partly filled row counts: 7 children in 3 columns give (7 + 2) / 3 = 3
  // rows.
  const int32_t rows = (count + columns_ - 1) / columns_;
  // Rows are as high as the first child; one that stretches or sizes itself gives its measured
  // height, and nothing when that is not a height either.
  Control* first = children.front();
  int32_t rowHeight = first->fixedHeight;
  if (rowHeight < 0) rowHeight = std::max<int32_t>(first->MeasureSize(available).cy, 0);
  // Gaps lie only between rows: 3 rows of 40 with a gap of 10 need 120 + 20 = 140, plus the
  // padding.
  size.cy = rows * rowHeight + (rows - 1) * childMargin_ + padding_.top + padding_.bottom;
  return size;
}

}  // namespace ui
