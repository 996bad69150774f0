/*
 * Draws a progress value as a ring, with an optional indicator image on the end of the arc.
 * Attributes store state, and painting starts in PaintStateImage, which reloads a dropped
 * indicator, paints the inherited bar and then the ring over it. The indicator has to be loaded
 * before RingGeometry runs, because its width moves the arc inwards. GDI+ is used through its flat
 * functions, so each object made here is also released here by hand.
 */
#include "ui/controls/circle_progress.h"

#include <algorithm>

#include "ui/core/render/render_context.h"
#include "ui/core/ui_globals.h"
#include "ui/core/window.h"

namespace ui {
namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// GDI+ angles grow clockwise from three o'clock: the top is 270.
constexpr REAL kTopAngle = 270;
constexpr SmoothingMode kAntiAlias = static_cast<SmoothingMode>(4);

// A directory does not count, so a path that ends at a folder is turned down before GDI+ sees it.
bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

UINT ImageWidth(GpImage* image) {
  UINT width = 0;
  GdipGetImageWidth(image, &width);
  return width;
}

UINT ImageHeight(GpImage* image) {
  UINT height = 0;
  GdipGetImageHeight(image, &height);
  return height;
}

}  // namespace

CircleProgress::~CircleProgress() { DeleteIndicator(); }

void CircleProgress::DeleteIndicator() {
  if (indicator_) GdipDisposeImage(indicator_);
  indicator_ = nullptr;
}

void CircleProgress::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"circular") {
    circular_ = value == L"true";
    Invalidate();
  } else if (name == L"circlewidth") {
    circleWidth_ = ParseLayoutInt(value);
    Invalidate();
  } else if (name == L"indicator") {
    SetIndicator(value);
  } else if (name == L"clockwise") {
    const bool clockwise = value == L"true";
    // The flip below is relative to how the image stands now, so repeating the current direction
    // must not reach it. Half a turn takes the 90 degrees of LoadIndicator to its 270, and back.
    if (clockwise == clockwise_) return;
    clockwise_ = clockwise;
    // The indicator points along the direction of travel.
    if (indicator_) GdipImageRotateFlip(indicator_, Rotate180FlipNone);
  } else if (name == L"bgcolor" || name == L"fgcolor" || name == L"gradientcolor") {
    const DWORD color = UiGlobals::ColorByName(TrimColorName(value));
    (name == L"bgcolor" ? backgroundColor_ : name == L"fgcolor" ? foregroundColor_ : gradientColor_) = color;
    Invalidate();
  } else {
    Progress::ApplyAttribute(name, value);
  }
}

// The indicator comes back from its stored path at the next paint.
void CircleProgress::ClearImageCache() {
  Progress::ClearImageCache();
  if (!indicator_) return;
  DeleteIndicator();
  reloadIndicator_ = true;
}

void CircleProgress::SetIndicator(const std::wstring& path) {
  if (path == indicatorPath_) return;
  // Stored first, since LoadIndicator reads it. A path that fails to load stays stored too, so
  // setting it again does not retry.
  indicatorPath_ = path;
  DeleteIndicator();
  if (LoadIndicator()) Invalidate();
}

bool CircleProgress::LoadIndicator() {
  reloadIndicator_ = false;
  std::wstring file = indicatorPath_;
  if (!FileExists(file)) {
    // The parts are joined without a separator: the root and the folder have to bring their own.
    file = UiGlobals::resourceRoot + (window ? window->GetResourceFolder() : std::wstring()) + indicatorPath_;
  }
  if (!FileExists(file)) return false;
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromFile(file.c_str(), &bitmap) != Ok || !bitmap) return false;
  // This overwrites the pointer without disposing of an older image, so callers must come with
  // none: SetIndicator deletes it first, and reloadIndicator_ is only set after a delete.
  indicator_ = bitmap;
  GdipImageRotateFlip(indicator_, clockwise_ ? Rotate90FlipNone : Rotate270FlipNone);
  return true;
}

CircleProgress::Ring CircleProgress::RingGeometry() {
  ClampValue();
  const LONG width = position.right - position.left;
  const LONG height = position.bottom - position.top;
  Ring ring;
  ring.centre = POINT{position.left + width / 2, position.top + height / 2};
  const LONG side = std::min(width, height);
  const LONG x0 = ring.centre.x - side / 2;
  const LONG y0 = ring.centre.y - side / 2;
  // The image was turned by a quarter on loading, so this width is the height of the picture in
  // the file.
  const REAL inset = indicator_ ? static_cast<REAL>(ImageWidth(indicator_)) : static_cast<REAL>(circleWidth_);
  // The arc is the middle line of the stroke, hence half the inset plus one pixel on each side. A
  // 100 by 100 control at the origin with a width of 10 gets an arc at 6,6 of size 88, and its
  // stroke covers 1 to 11.
  ring.arc = RectF(x0 + inset / 2 + 1, y0 + inset / 2 + 1, side - inset - 2, side - inset - 2);
  // With a Span() of 100, a value 25 above the minimum sweeps 90 degrees.
  ring.sweep = static_cast<REAL>((value_ - minimum_) * 360 / Span());
  if (!clockwise_) ring.sweep = -ring.sweep;
  return ring;
}

void CircleProgress::PaintStateImage(IRenderContext* context) {
  if (reloadIndicator_) LoadIndicator();
  PaintBar(context);
  if (circular_) PaintRing(context);
}

// Drawn with GDI+ on the context's own DC: the render layer has no gradient pens and no
// rotated images.
void CircleProgress::PaintRing(IRenderContext* context) {
  GpGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(context->GetDC(), &graphics) != Ok || !graphics) return;
  GdipSetSmoothingMode(graphics, kAntiAlias);
  const Ring ring = RingGeometry();
  const RectF& arc = ring.arc;
  if (arc.Width > 0 && arc.Height > 0) {
    GpPen* background = nullptr;
    GdipCreatePen1(backgroundColor_, static_cast<REAL>(circleWidth_), UnitWorld, &background);
    GpPen* foreground = nullptr;
    GpLineGradient* gradient = nullptr;
    // A gradient colour of 0, the initial value, means a plain foreground pen.
    if (gradientColor_ == 0) {
      GdipCreatePen1(foregroundColor_, static_cast<REAL>(circleWidth_), UnitWorld, &foreground);
    } else {
      const LONG side = std::min(position.right - position.left, position.bottom - position.top);
      const RectF square(static_cast<REAL>(ring.centre.x - side / 2), static_cast<REAL>(ring.centre.y - side / 2),
                         static_cast<REAL>(side), static_cast<REAL>(side));
      GdipCreateLineBrushFromRect(&square, foregroundColor_, gradientColor_, LinearGradientModeVertical, WrapModeTile,
                                  &gradient);
      // Each factor is the share of the gradient colour at that depth of the square: 40% at a
      // fifth of the way down, 60% at four fifths. The colour therefore changes slowly in the
      // middle and faster near the top and bottom.
      const REAL factors[] = {0, 0.4f, 0.6f, 1};
      const REAL positions[] = {0, 0.2f, 0.8f, 1};
      if (gradient) GdipSetLineBlend(gradient, factors, positions, 4);
      if (gradient) GdipCreatePen2(gradient, static_cast<REAL>(circleWidth_), UnitWorld, &foreground);
    }
    if (background) GdipDrawArc(graphics, background, arc.X, arc.Y, arc.Width, arc.Height, kTopAngle, 360);
    if (foreground && ring.sweep != 0) {
      GdipDrawArc(graphics, foreground, arc.X, arc.Y, arc.Width, arc.Height, kTopAngle, ring.sweep);
    }
    if (foreground) GdipDeletePen(foreground);
    if (gradient) GdipDeleteBrush(gradient);
    if (background) GdipDeletePen(background);
  }
  if (indicator_) {
    GpMatrix* matrix = nullptr;
    GdipCreateMatrix(&matrix);
    if (matrix) {
      // Appended steps apply in the order written: centre to the origin, turn by the sweep, and
      // back. An image drawn at the top thus lands on the arc's end, at three o'clock for a sweep
      // of 90.
      GdipTranslateMatrix(matrix, static_cast<REAL>(-ring.centre.x), static_cast<REAL>(-ring.centre.y), MatrixOrderAppend);
      GdipRotateMatrix(matrix, ring.sweep, MatrixOrderAppend);
      GdipTranslateMatrix(matrix, static_cast<REAL>(ring.centre.x), static_cast<REAL>(ring.centre.y), MatrixOrderAppend);
      GdipSetWorldTransform(graphics, matrix);
      const INT width = static_cast<INT>(ImageWidth(indicator_));
      const INT height = static_cast<INT>(ImageHeight(indicator_));
      // Centred on the arc's topmost point: in a 100 pixel square at the origin, a 20 by 20 image
      // gives an arc top of 11 and spans 1 to 21.
      GdipDrawImageRectI(graphics, indicator_, ring.centre.x - width / 2, static_cast<INT>(arc.Y) - height / 2, width,
                         height);
      GdipDeleteMatrix(matrix);
    }
  }
  GdipDeleteGraphics(graphics);
}

}  // namespace ui
