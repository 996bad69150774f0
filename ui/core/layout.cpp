#include "ui/core/layout.h"

#include <algorithm>

#include "ui/core/box.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/image_spec.h"

namespace ui {
namespace {

int32_t ClampWidth(const Control* child, int32_t width) {
  width = std::max(width, child->minWidth);
  if (child->maxWidth >= 0) width = std::min(width, child->maxWidth);
  return width;
}

int32_t ClampHeight(const Control* child, int32_t height) {
  return std::min(std::max(height, child->minHeight), child->maxHeight);
}

}  // namespace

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

void Layout::SetPadding(const RECT& padding, bool scale) {
  padding_ = padding;
  if (scale) DpiScale::Instance().ScaleRect(padding_);
  if (owner) owner->Relayout();
}

void Layout::SetChildMargin(int32_t margin) {
  childMargin_ = DpiScale::Instance().ScaleInt(margin);
  if (owner) owner->Relayout();
}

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
    case 1: x = inner.left + (inner.right - width - inner.left) / 2; break;
    case 2: x = inner.right - width; break;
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
    size.cx = std::max<LONG>(size.cx, m.left + ClampWidth(child, measured.cx) + m.right);
    size.cy = std::max<LONG>(size.cy, m.top + ClampHeight(child, measured.cy) + m.bottom);
  }
  size.cx += padding_.left + padding_.right;
  size.cy += padding_.top + padding_.bottom;
  return size;
}

SIZE VLayout::ArrangeChildren(const std::vector<Control*>& children, RECT rect) {
  const int32_t w = rect.right - rect.left;
  const int32_t h = rect.bottom - rect.top;
  int32_t fixedTotal = 0, stretchCount = 0, count = 0;
  for (Control* child : children) {
    if (!child->IsVisible() || child->isFloat) continue;
    const RECT m = child->Margin();
    SIZE size = child->MeasureSize(SIZE{w, h});
    if (size.cy == kSizeStretch) {
      ++stretchCount;
      fixedTotal += m.top + m.bottom;
    } else {
      fixedTotal += m.top + ClampHeight(child, size.cy) + m.bottom;
    }
    ++count;
  }
  if (count > 1) fixedTotal += childMargin_ * (count - 1);
  int32_t share = stretchCount > 0 ? (h - fixedTotal) / stretchCount : 0;
  if (share < 0) share = 0;
  int32_t remainder = h - share * stretchCount - fixedTotal;
  int32_t y = rect.top, availableHeight = h, usedHeight = 0, widest = 0;
  for (Control* child : children) {
    if (!child->IsVisible()) continue;
    if (child->isFloat) {
      PlaceFloatChild(child, rect);
      continue;
    }
    const RECT m = child->Margin();
    availableHeight -= m.top;
    SIZE size = child->MeasureSize(SIZE{w, availableHeight});
    int32_t height = size.cy;
    if (height == kSizeStretch) {
      height = share;
      if (remainder > 0) {
        ++height;
        --remainder;
      }
    }
    height = ClampHeight(child, height);
    int32_t width = size.cx == kSizeStretch ? w - m.left - m.right : size.cx;
    width = ClampWidth(child, std::max(width, 0));
    LONG x = 0;
    switch (child->horizontalAlignment) {
      case 0: x = rect.left + m.left; break;
      case 1: x = rect.left + (w + m.left - m.right - width) / 2; break;
      case 2: x = rect.right - m.right - width; break;
      default: width = 0; break;
    }
    child->SetPosition(RECT{x, y + m.top, x + width, y + m.top + height});
    y += m.top + height + m.bottom + childMargin_;
    availableHeight -= height + m.bottom + childMargin_;
    usedHeight += m.top + height + m.bottom;
    widest = std::max(widest, width);
  }
  return SIZE{widest, usedHeight + (count > 1 ? childMargin_ * (count - 1) : 0)};
}

SIZE VLayout::EstimateChildrenSize(const std::vector<Control*>& children, SIZE available) {
  SIZE size{0, 0};
  int32_t count = 0;
  for (Control* child : children) {
    if (!child->IsVisible() || child->isFloat) continue;
    SIZE measured = child->MeasureSize(available);
    const RECT m = child->Margin();
    size.cx = std::max<LONG>(size.cx, m.left + ClampWidth(child, measured.cx) + m.right);
    size.cy += m.top + ClampHeight(child, measured.cy) + m.bottom;
    ++count;
  }
  if (count >= 2) size.cy += childMargin_ * (count - 1);
  size.cx += padding_.left + padding_.right;
  size.cy += padding_.top + padding_.bottom;
  return size;
}

}  // namespace ui
