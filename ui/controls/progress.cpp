/*
 * Turns a value within a range into the filled rectangle of a bar and paints it as a colour, an
 * image or both. The setters store what they are given and ask for a repaint, so minimum, maximum
 * and value may come in any order and pass through invalid combinations. PaintBar then repairs the
 * range, clamps the value and takes the rectangle from GetProgressRect, which a subclass can
 * override to shape the bar.
 */
#include "ui/controls/progress.h"

#include <algorithm>

#include "base/format.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/render/render_context.h"
#include "ui/core/ui_globals.h"

namespace ui {
namespace {

// DT_CENTER and DT_SINGLELINE.
constexpr UINT kProgressTextStyle = 0x21;
constexpr int32_t kDefaultHeight = 12;

}  // namespace

std::wstring TrimColorName(const std::wstring& value) {
  size_t start = 0;
  while (start < value.size() && value[start] <= 0x20) ++start;
  return value.substr(start);
}

Progress::Progress() {
  SetTextStyle(kProgressTextStyle);
  SetFixedHeight(kDefaultHeight, true);
}

void Progress::SetValue(double value) {
  value_ = value;
  Invalidate();
}

void Progress::SetMinimum(int32_t minimum) {
  minimum_ = minimum;
  Invalidate();
}

void Progress::SetMaximum(int32_t maximum) {
  maximum_ = maximum;
  Invalidate();
}

// With minimum 50 and maximum 20 the maximum becomes 51. At a minimum of INT32_MAX there is no
// room above, so the maximum becomes INT32_MAX and the second line lowers the minimum by one
// instead.
void Progress::RepairRange() {
  if (maximum_ <= minimum_) maximum_ = minimum_ == INT32_MAX ? INT32_MAX : minimum_ + 1;
  if (maximum_ <= minimum_) minimum_ = maximum_ - 1;
}

void Progress::ClampValue() {
  RepairRange();
  value_ = std::clamp(value_, static_cast<double>(minimum_), static_cast<double>(maximum_));
}

double Progress::Span() {
  RepairRange();
  // The cast comes before the subtraction: a range from INT32_MIN to INT32_MAX would overflow 32
  // bits.
  return static_cast<double>(maximum_) - minimum_;
}

void Progress::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"hor") {
    const bool horizontal = value == L"true";
    if (horizontal == horizontal_) return;
    horizontal_ = horizontal;
    Invalidate();
  } else if (name == L"min") {
    SetMinimum(ParseLayoutInt(value));
  } else if (name == L"max") {
    SetMaximum(ParseLayoutInt(value));
  } else if (name == L"value") {
    SetValue(ParseLayoutInt(value));
  } else if (name == L"progressimage") {
    progressImage_.ReleaseData();
    progressImage_.spec.Reset();
    progressImage_.spec.Set(value);
    Invalidate();
  } else if (name == L"isstretchfore") {
    const bool stretch = value == L"true";
    if (stretch == stretchForeground_) return;
    stretchForeground_ = stretch;
    Invalidate();
  } else if (name == L"progresscolor") {
    const std::wstring color = TrimColorName(value);
    if (color == progressColor_) return;
    progressColor_ = color;
    Invalidate();
  } else {
    LabelTemplate<Control>::ApplyAttribute(name, value);
  }
}

void Progress::ClearImageCache() {
  LabelTemplate<Control>::ClearImageCache();
  progressImage_.ReleaseData();
}

RECT Progress::GetProgressRect() {
  // Must come first: it repairs the range, and std::clamp is undefined when its low bound lies
  // above the high one.
  const double span = Span();
  const double covered = std::clamp(value_, static_cast<double>(minimum_), static_cast<double>(maximum_)) - minimum_;
  const double width = position.right - position.left;
  const double height = position.bottom - position.top;
  // With a range of 0 to 100, a value of 25 and a width of 200 the right edge is 25 * 200 / 100 =
  // 50.
  if (horizontal_) return RECT{0, 0, static_cast<LONG>(covered * width / span), static_cast<LONG>(height)};
  // A vertical bar grows from the bottom, so the unfilled part sets the top edge: value 25 of 100
  // at height 200 gives a top of 150.
  const double remaining = maximum_ - std::clamp(value_, static_cast<double>(minimum_), static_cast<double>(maximum_));
  return RECT{0, static_cast<LONG>(remaining * height / span), static_cast<LONG>(width), static_cast<LONG>(height)};
}

void Progress::PaintStateImage(IRenderContext* context) { PaintBar(context); }

void Progress::PaintBar(IRenderContext* context) {
  ClampValue();
  const RECT filled = GetProgressRect();
  if (!progressColor_.empty()) {
    const DWORD color = UiGlobals::ColorByName(progressColor_);
    // A colour of 0 counts as none; the image below is still painted.
    if (color != 0) {
      RECT area = position;
      // The filled rectangle starts at 0,0, so the control's own corner is added for DrawColor.
      if (horizontal_) {
        area.right = position.left + filled.right;
      } else {
        area.top = position.top + filled.top;
      }
      context->DrawColor(area, color, 255);
    }
  }
  if (progressImage_.spec.imageName.empty()) return;
  if (stretchForeground_) {
    imagePlacement_ = FormatWide(L"destscale='false' dest='%d,%d,%d,%d'", filled.left, filled.top, filled.right,
                                 filled.bottom);
  } else {
    // The same rectangle as source: the image is cut at the filled part, not squeezed into it.
    imagePlacement_ = FormatWide(L"destscale='false' dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", filled.left, filled.top,
                                 filled.right, filled.bottom, filled.left, filled.top, filled.right, filled.bottom);
  }
  DrawImage(context, progressImage_, imagePlacement_);
}

}  // namespace ui
