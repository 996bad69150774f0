/*
 * Draws the user interface into a memory DC backed by a bitmap. Resize creates that bitmap and
 * selects it into dc_, so it has to succeed before drawing can reach it. Window origin, clip,
 * saved state and bitmap copies use plain GDI on dc_, while shapes and text build a fresh GDI+
 * graphics on the same DC for each call and release it on return, together with the pens, brushes
 * and formats made for it. A draw whose font or graphics is missing returns without drawing, and
 * GDI+ statuses go to Record.
 */
#include "ui/render/render_context_gdiplus.h"

#include <algorithm>
#include <cmath>

#include "base/text_anti_alias.h"
#include "ui/core/render/text_effect.h"
#include "ui/core/text_direction.h"
#include "ui/core/ui_globals.h"
#include "ui/render/brush_gdiplus.h"
#include "ui/render/nine_grid.h"
#include "ui/render/path_gdiplus.h"
#include "ui/render/pen_gdiplus.h"

namespace ui {

using namespace Gdiplus::DllExports;

namespace {

// The style bits are DrawText's own, as the controls keep them.
static_assert(kTextCenter == DT_CENTER && kTextRight == DT_RIGHT && kTextVCenter == DT_VCENTER &&
              kTextBottom == DT_BOTTOM && kTextSingleLine == DT_SINGLELINE && kTextNoClip == DT_NOCLIP &&
              kTextEndEllipsis == DT_END_ELLIPSIS);

// GDI+ takes a corner and a size where RECT holds two corners: {10, 20, 110, 50} becomes X 10, Y
// 20, Width 100, Height 30.
Gdiplus::RectF ToRectF(const RECT& rect) {
  return Gdiplus::RectF(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top),
                        static_cast<Gdiplus::REAL>(rect.right - rect.left),
                        static_cast<Gdiplus::REAL>(rect.bottom - rect.top));
}

// Replaces the top byte and keeps the colour: 0xFF102030 with alpha 0x40 gives 0x40102030. The
// alpha must fit in a byte, as higher bits are shifted out.
DWORD WithAlpha(DWORD color, DWORD alpha) { return (alpha << 24) | (color & 0x00FFFFFF); }

// The font is borrowed from its record, and the callers here do not delete it. An unknown id and a
// record without a GDI+ font both give null.
Gdiplus::GpFont* GdiplusFontOf(const std::wstring& fontId) {
  const FontRecord* record = UiGlobals::FontById(fontId);
  return record ? record->gdiplusFont : nullptr;
}

// True only for an overlap with some area. Rectangles that merely touch do not meet: right edge 10
// against left edge 10 fails the strict comparison, and so does an empty rectangle.
bool Meets(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The sample whose height is the height of one line of text.
constexpr wchar_t kLineSample[] = L"\u6d4b\u8bd5";

}  // namespace

RenderContext_GdiPlus::RenderContext_GdiPlus() {
  // The global qualifier is needed here and below because the class has its own GetDC, SaveDC,
  // RestoreDC, BitBlt and AlphaBlend, which hide the Win32 functions.
  HDC screen = ::GetDC(nullptr);
  // A new memory DC holds only a 1 by 1 monochrome placeholder bitmap, so there is no usable
  // surface until Resize selects a real one.
  dc_ = CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
}

RenderContext_GdiPlus::~RenderContext_GdiPlus() {
  // Puts the placeholder back first, so that the surface bitmap is no longer selected anywhere
  // when the bitmap_ member is destroyed after this body.
  if (previousBitmap_) SelectObject(dc_, previousBitmap_);
  DeleteDC(dc_);
}

HDC RenderContext_GdiPlus::GetDC() { return dc_; }

// True means that a new bitmap was created and selected. False covers both an unchanged size,
// where the old pixels stay, and a failed Init, so it is not an error by itself.
bool RenderContext_GdiPlus::Resize(int width, int height, bool flip) {
  if (bitmap_.GetWidth() == width && bitmap_.GetHeight() == height) return false;
  // The old bitmap has to leave the DC before Init may replace it, because GDI does not delete a
  // bitmap that is still selected. A non-null previousBitmap_ doubles as the sign that our own
  // bitmap is selected.
  if (previousBitmap_) {
    SelectObject(dc_, previousBitmap_);
    previousBitmap_ = nullptr;
  }
  // After a failure previousBitmap_ stays null and the DC is left with its placeholder.
  if (!bitmap_.Init(dc_, width, height, flip)) return false;
  previousBitmap_ = SelectObject(dc_, bitmap_.GetBitmap());
  return true;
}

void RenderContext_GdiPlus::Clear() { bitmap_.Clear(); }

// Copies the pixels only: the clone gets its own DC with a zero window origin, and neither the
// clip nor the transparency flag is carried over. BitBlt reads in logical coordinates, so with a
// window origin of (30, 40) the surface's top left pixel is found at (30, 40), not at (0, 0). When
// Resize returns false, the clone comes back without a copy.
std::unique_ptr<IRenderContext> RenderContext_GdiPlus::Clone() {
  auto clone = std::make_unique<RenderContext_GdiPlus>();
  const int width = bitmap_.GetWidth(), height = bitmap_.GetHeight();
  if (clone->Resize(width, height, true)) {
    // The whole surface, whatever this context's window origin is at the moment.
    const POINT origin = GetOffset();
    ::BitBlt(clone->dc_, 0, 0, width, height, dc_, origin.x, origin.y, SRCCOPY);
  }
  return clone;
}

// Returns null when no bitmap of ours is selected. Otherwise the bitmap is taken out of dc_ first,
// as GDI lets a bitmap be selected into only one DC at a time and the receiver may want to select
// it into another.
HBITMAP RenderContext_GdiPlus::DetachBitmap() {
  if (!previousBitmap_) return nullptr;
  SelectObject(dc_, previousBitmap_);
  previousBitmap_ = nullptr;
  return bitmap_.DetachBitmap();
}

void* RenderContext_GdiPlus::GetBits() { return bitmap_.GetBits(); }
int RenderContext_GdiPlus::GetWidth() { return bitmap_.GetWidth(); }
int RenderContext_GdiPlus::GetHeight() { return bitmap_.GetHeight(); }

void RenderContext_GdiPlus::ClearAlpha(const RECT& rect, uint8_t value) { bitmap_.ClearAlpha(rect, value); }

void RenderContext_GdiPlus::RestoreAlpha(const RECT& rect, const RECT& cornerInsets, uint8_t key) {
  bitmap_.RestoreAlpha(rect, cornerInsets, key);
}

bool RenderContext_GdiPlus::IsRenderTransparent() const { return renderTransparent_; }

// Returns the old value so that a caller can switch the flag for a while and then put it back.
// DrawImage reads it to choose between copying and blending.
bool RenderContext_GdiPlus::SetRenderTransparent(bool transparent) {
  const bool previous = renderTransparent_;
  renderTransparent_ = transparent;
  return previous;
}

int RenderContext_GdiPlus::SaveDC() {
  savedDc_ = ::SaveDC(dc_);
  return savedDc_;
}

// Goes back to the level stored by the latest SaveDC, so the two calls belong in pairs. Clip and
// window origin are part of the DC state this brings back.
void RenderContext_GdiPlus::RestoreDC() { ::RestoreDC(dc_, savedDc_); }

// Adds to the current origin, while SetWindowOrg replaces it. Both return the origin from before
// the call, and passing that to SetWindowOrg undoes the move. With an origin of (10, 0), logical x
// 10 lands on device x 0.
POINT RenderContext_GdiPlus::OffsetWindowOrg(POINT offset) {
  POINT previous = {0, 0};
  OffsetWindowOrgEx(dc_, offset.x, offset.y, &previous);
  return previous;
}

POINT RenderContext_GdiPlus::SetWindowOrg(POINT origin) {
  POINT previous = {0, 0};
  SetWindowOrgEx(dc_, origin.x, origin.y, &previous);
  return previous;
}

POINT RenderContext_GdiPlus::GetOffset() {
  POINT origin = {0, 0};
  GetWindowOrgEx(dc_, &origin);
  return origin;
}

void RenderContext_GdiPlus::SetClip(const RECT& rect) { clip_.CreateClip(dc_, rect); }

void RenderContext_GdiPlus::SetRoundClip(const RECT& rect, int cornerWidth, int cornerHeight) {
  clip_.CreateRoundClip(dc_, rect, cornerWidth, cornerHeight);
}

void RenderContext_GdiPlus::ClearClip() { clip_.ClearClip(dc_); }

bool RenderContext_GdiPlus::BitBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                                   DWORD rop) {
  return ::BitBlt(dc_, x, y, width, height, source, sourceX, sourceY, rop) != FALSE;
}

bool RenderContext_GdiPlus::AlphaBlend(int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                                       int sourceWidth, int sourceHeight, uint8_t alpha) {
  // AC_SRC_ALPHA makes GDI use the alpha of each source pixel and expects the colours to be
  // premultiplied by it. The alpha argument then scales the whole image, with 255 leaving it as it
  // is.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  return ::AlphaBlend(dc_, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, blend) == TRUE;
}

// Selects the bitmap into a temporary DC and lets ForEachNineGridPiece supply the pieces, each
// with its own pair of rectangles. The bitmap must not be selected into another DC during the
// call, or SelectObject cannot take it.
void RenderContext_GdiPlus::DrawImage(const RECT& paintRect, HBITMAP bitmap, bool hasAlpha, const RECT& dest,
                                      const RECT& source, const RECT& corners, uint8_t fade, bool xTiled,
                                      bool yTiled) {
  if (!bitmap || !Meets(dest, paintRect)) return;
  HDC imageDc = CreateCompatibleDC(dc_);
  HGDIOBJ previousImage = SelectObject(imageDc, bitmap);
  // HALFTONE averages source pixels when a piece is shrunk, instead of dropping rows and columns.
  // The mode belongs to dc_, so the old one is kept and set again after the last piece.
  const int previousMode = SetStretchBltMode(dc_, HALFTONE);
  ForEachNineGridPiece(paintRect, dest, source, corners, xTiled, yTiled, [&](const NineGridPiece& piece) {
    const RECT& d = piece.dest;
    const RECT& s = piece.source;
    const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
    // An opaque image on an opaque surface is copied; everything else is blended.
    if (!renderTransparent_ && !hasAlpha && fade == 255 && (dw != sw || dh != sh)) {
      ::StretchBlt(dc_, d.left, d.top, dw, dh, imageDc, s.left, s.top, sw, sh, SRCCOPY);
    } else {
      AlphaBlend(d.left, d.top, dw, dh, imageDc, s.left, s.top, sw, sh, fade);
    }
  });
  SetStretchBltMode(dc_, previousMode);
  // The caller's bitmap is released from the temporary DC before that DC is deleted, which leaves
  // it free for the next use.
  SelectObject(imageDc, previousImage);
  DeleteDC(imageDc);
}

// The GDI+ counterpart of DrawImage: the same pieces, but scaling and blending are left to GDI+,
// so neither the transparency flag nor an alpha hint is needed.
void RenderContext_GdiPlus::DrawImageGdiPlus(const RECT& paintRect, Gdiplus::GpImage* image, const RECT& dest,
                                             const RECT& source, const RECT& corners, uint8_t fade, bool xTiled,
                                             bool yTiled) {
  if (!image || !Meets(dest, paintRect)) return;
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics(Gdiplus::SmoothingModeHighQuality);
  if (!graphics) return;
  ForEachNineGridPiece(paintRect, dest, source, corners, xTiled, yTiled, [&](const NineGridPiece& piece) {
    Gdiplus::GpImageAttributes* created = nullptr;
    Record(GdipCreateImageAttributes(&created));
    GdiplusPtr<Gdiplus::GpImageAttributes> attributes(created);
    if (attributes && fade != 255) {
      Gdiplus::ColorMatrix matrix = {};
      // Starts from the identity matrix, which leaves colours unchanged, and then scales alpha
      // alone. A fade of 51 puts 51 / 255 = 0.2 into m[3][3], so a pixel of alpha 200 is drawn
      // with alpha 40. At fade 255 the matrix is skipped because it would change nothing.
      for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
      matrix.m[3][3] = fade / 255.0f;
      Record(GdipSetImageAttributesColorMatrix(attributes.get(), Gdiplus::ColorAdjustTypeBitmap, TRUE, &matrix,
                                               nullptr, Gdiplus::ColorMatrixFlagsDefault));
    }
    const RECT& d = piece.dest;
    const RECT& s = piece.source;
    // Source and destination sizes are passed separately, so GDI+ stretches the piece where they
    // differ. UnitPixel states that the source rectangle is in image pixels.
    Record(GdipDrawImageRectRect(graphics.get(), image, static_cast<Gdiplus::REAL>(d.left),
                                 static_cast<Gdiplus::REAL>(d.top), static_cast<Gdiplus::REAL>(d.right - d.left),
                                 static_cast<Gdiplus::REAL>(d.bottom - d.top), static_cast<Gdiplus::REAL>(s.left),
                                 static_cast<Gdiplus::REAL>(s.top), static_cast<Gdiplus::REAL>(s.right - s.left),
                                 static_cast<Gdiplus::REAL>(s.bottom - s.top), Gdiplus::UnitPixel, attributes.get(),
                                 nullptr, nullptr));
  });
}

void RenderContext_GdiPlus::DrawColorByName(const RECT& rect, const std::wstring& colorName, uint8_t fade) {
  if (colorName.empty()) return;
  DrawColor(rect, UiGlobals::ColorByName(colorName), fade);
}

void RenderContext_GdiPlus::DrawColor(const RECT& rect, DWORD color, uint8_t fade) {
  // The fade scales the colour's own alpha and does not replace it: alpha 128 with fade 128 gives
  // 128 * 128 / 255 = 64.25, stored as 64.
  const DWORD fill = fade == 255 ? color : WithAlpha(color, static_cast<DWORD>((color >> 24) * fade / 255.0));
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics();
  GdiplusPtr<Gdiplus::GpSolidFill> brush = NewSolidBrush(fill);
  if (!graphics || !brush) return;
  const Gdiplus::RectF area = ToRectF(rect);
  Record(GdipFillRectangle(graphics.get(), brush.get(), area.X, area.Y, area.Width, area.Height));
}

void RenderContext_GdiPlus::DrawLineWithPen(const IPen* pen, int x1, int y1, int x2, int y2) {
  if (!pen) return;
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics(Gdiplus::SmoothingModeAntiAlias);
  if (!graphics) return;
  Record(GdipDrawLineI(graphics.get(), static_cast<const Pen_GdiPlus*>(pen)->GetGpPen(), x1, y1, x2, y2));
}

// The RECT serves as two end points, (left, top) to (right, bottom), not as an area. It needs no
// ordering, so a line may run up or to the left.
void RenderContext_GdiPlus::DrawLine(const RECT& points, int width, DWORD color) {
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics();
  GdiplusPtr<Gdiplus::GpPen> pen = NewPen(color, width);
  if (!graphics || !pen) return;
  Record(GdipDrawLineI(graphics.get(), pen.get(), points.left, points.top, points.right, points.bottom));
}

void RenderContext_GdiPlus::DrawBezier(const IPen* pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                                       int y4) {
  if (!pen) return;
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics(Gdiplus::SmoothingModeAntiAlias);
  if (!graphics) return;
  Record(GdipDrawBezierI(graphics.get(), static_cast<const Pen_GdiPlus*>(pen)->GetGpPen(), x1, y1, x2, y2, x3, y3,
                         x4, y4));
}

void RenderContext_GdiPlus::DrawRect(const RECT& rect, int width, DWORD color) {
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics();
  GdiplusPtr<Gdiplus::GpPen> pen = NewPen(color, width);
  if (!graphics || !pen) return;
  Record(GdipDrawRectangleI(graphics.get(), pen.get(), rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top));
}

// Builds the outline clockwise from the top left as four arcs joined by four lines. The corner
// size is the full width and height of the ellipse each arc is cut from, so the visible radius is
// half of it.
void RenderContext_GdiPlus::DrawRoundRect(const RECT& rect, const SIZE& corner, int width, DWORD color) {
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics(Gdiplus::SmoothingModeAntiAlias);
  GdiplusPtr<Gdiplus::GpPen> pen = NewPen(color, width);
  Gdiplus::GpPath* created = nullptr;
  Record(GdipCreatePath(Gdiplus::FillModeAlternate, &created));
  // Takes ownership at once, so the path is freed even when the next check returns early.
  GdiplusPtr<Gdiplus::GpPath> path(created);
  if (!graphics || !pen || !path) return;
  const RECT& r = rect;
  const LONG w = corner.cx, h = corner.cy;
  Gdiplus::GpPath* p = path.get();
  Record(GdipAddPathArcI(p, r.left, r.top, w, h, 180, 90));
  // With a 10 by 10 corner at (0, 0) the arc ends at (5, 0) and this line starts at (10, 0). GDI+
  // joins consecutive pieces of one figure with a straight segment, which fills the gap; the other
  // sides work the same way.
  Record(GdipAddPathLineI(p, r.left + w, r.top, r.right - w, r.top));
  Record(GdipAddPathArcI(p, r.right - w, r.top, w, h, 270, 90));
  Record(GdipAddPathLineI(p, r.right, r.top + h, r.right, r.bottom - h));
  Record(GdipAddPathArcI(p, r.right - w, r.bottom - h, w, h, 0, 90));
  Record(GdipAddPathLineI(p, r.right - w, r.bottom, r.left + w, r.bottom));
  Record(GdipAddPathArcI(p, r.left, r.bottom - h, w, h, 90, 90));
  Record(GdipAddPathLineI(p, r.left, r.bottom - h, r.left, r.top + h));
  // Joins the last line to the start of the first arc, so the pen draws a proper join there
  // instead of two line ends.
  Record(GdipClosePathFigure(p));
  Record(GdipDrawPath(graphics.get(), pen.get(), p));
}

void RenderContext_GdiPlus::DrawText(const RECT& rect, const std::wstring& text, DWORD color,
                                     const std::wstring& fontId, UINT style, uint8_t fade, bool lineLimit) {
  if (text.empty()) return;
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics();
  if (!graphics) return;
  // The hints belong to this graphics object alone, so they have to be set for each draw and
  // before the string is drawn.
  if (TextAntiAlias) {
    Record(GdipSetSmoothingMode(graphics.get(), Gdiplus::SmoothingModeAntiAlias));
    Record(GdipSetTextRenderingHint(graphics.get(), Gdiplus::TextRenderingHintAntiAlias));
  }
  Gdiplus::GpFont* font = GdiplusFontOf(fontId);
  if (!font) return;
  const Gdiplus::RectF layout = ToRectF(rect);
  // Text is never drawn fully opaque: at most alpha 254.
  DWORD alpha = static_cast<DWORD>((color >> 24) / 255.0 * fade) & 0xFF;
  // An opaque colour at fade 255 computes to 255 and is lowered to 254. Smaller results stay as
  // they are: alpha 128 with fade 128 gives 64.
  if (alpha == 255) alpha = 254;
  GdiplusPtr<Gdiplus::GpSolidFill> brush = NewSolidBrush(WithAlpha(color, alpha));
  GdiplusPtr<Gdiplus::GpStringFormat> format = FormatFor(style, lineLimit, text);
  if (!brush || !format) return;
  Record(GdipDrawString(graphics.get(), text.c_str(), static_cast<INT>(text.size()), font, &layout, format.get(),
                        brush.get()));
}

// Prepares graphics, font and format as DrawText does, but leaves the drawing to the effect. The
// graphics and the format are released when this returns, so an effect must not keep the pointers.
// There is no fade here; the colour is handed on unchanged.
void RenderContext_GdiPlus::DrawTextWithEffect(const RECT& rect, const std::wstring& text, DWORD color,
                                               const std::wstring& fontId, UINT style, ITextEffect* effect,
                                               bool lineLimit) {
  if (text.empty() || !effect) return;
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics();
  if (!graphics) return;
  if (TextAntiAlias) {
    Record(GdipSetSmoothingMode(graphics.get(), Gdiplus::SmoothingModeAntiAlias));
    Record(GdipSetTextRenderingHint(graphics.get(), Gdiplus::TextRenderingHintAntiAlias));
    Record(GdipSetInterpolationMode(graphics.get(), Gdiplus::InterpolationModeHighQualityBicubic));
  }
  Gdiplus::GpFont* font = GdiplusFontOf(fontId);
  if (!font) return;
  GdiplusPtr<Gdiplus::GpStringFormat> format = FormatFor(style, lineLimit, text);
  effect->DrawText(rect, text, color, graphics.get(), font, format.get());
}

void RenderContext_GdiPlus::DrawEllipse(const RECT& rect, int width, DWORD color) {
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics(Gdiplus::SmoothingModeAntiAlias);
  GdiplusPtr<Gdiplus::GpPen> pen = NewPen(color, width);
  if (!graphics || !pen) return;
  Record(GdipDrawEllipseI(graphics.get(), pen.get(), rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top));
}

void RenderContext_GdiPlus::FillEllipse(const RECT& rect, DWORD color) {
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics(Gdiplus::SmoothingModeAntiAlias);
  GdiplusPtr<Gdiplus::GpSolidFill> brush = NewSolidBrush(color);
  if (!graphics || !brush) return;
  Record(GdipFillEllipseI(graphics.get(), brush.get(), rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top));
}

// Of the style bits only the single-line one affects the size; alignment and ellipsis bits are
// ignored. A negative widthLimit means that the width is not limited.
RECT RenderContext_GdiPlus::MeasureText(const std::wstring& text, const std::wstring& fontId, UINT style,
                                        int widthLimit) {
  return MeasureWithFont(text, GdiplusFontOf(fontId), style, widthLimit);
}

RECT RenderContext_GdiPlus::MeasureTextWithEffect(const std::wstring& text, const std::wstring& fontId, UINT style,
                                                  int widthLimit) {
  Gdiplus::GpFont* font = GdiplusFontOf(fontId);
  // Without a font there is no family to ask for, so the call goes straight to the fallback box of
  // MeasureWithFont.
  if (!font) return MeasureWithFont(text, nullptr, style, widthLimit);
  // The effect draws the glyph outlines of the family's bold face at the font's size.
  Gdiplus::GpFontFamily* family = nullptr;
  Record(GdipGetFamily(font, &family));
  // The family obtained from a font is a separate object that has to be deleted, unlike the font
  // itself, which stays with its record.
  GdiplusPtr<Gdiplus::GpFontFamily> ownedFamily(family);
  Gdiplus::REAL size = 0;
  Gdiplus::Unit unit = Gdiplus::UnitWorld;
  // Size and unit belong together: the size is a bare number in the font's own unit, so the bold
  // font must be created with both to come out equally large.
  Record(GdipGetFontSize(font, &size));
  Record(GdipGetFontUnit(font, &unit));
  Gdiplus::GpFont* bold = nullptr;
  if (family) Record(GdipCreateFont(family, size, Gdiplus::FontStyleBold, unit, &bold));
  GdiplusPtr<Gdiplus::GpFont> ownedBold(bold);
  // A family without a usable bold face falls back to the regular font, so the text still gets a
  // size. ownedBold keeps the bold font alive until the measuring is done.
  return MeasureWithFont(text, bold ? bold : font, style, widthLimit);
}

// Shared by both measuring calls. It does not delete the font, which may be a borrowed one or the
// caller's temporary bold one.
RECT RenderContext_GdiPlus::MeasureWithFont(const std::wstring& text, Gdiplus::GpFont* font, UINT style,
                                            int widthLimit) {
  // The answer when nothing can be measured: one pixel each way instead of an empty rectangle.
  const RECT nothing = {0, 0, 1, 1};
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics();
  if (!graphics || !font) return nothing;
  Gdiplus::GpStringFormat* shared = nullptr;
  Gdiplus::GpStringFormat* cloned = nullptr;
  Record(GdipStringFormatGetGenericTypographic(&shared));
  // The generic typographic format is one object shared by the whole process, so the flags are
  // changed on a clone. Changing the shared one would alter other text drawn with it.
  Record(GdipCloneStringFormat(shared, &cloned));
  GdiplusPtr<Gdiplus::GpStringFormat> format(cloned);
  if (!format) return nothing;
  const bool singleLine = (style & kTextSingleLine) != 0;
  // This replaces the flags the typographic format came with. Trailing spaces are therefore left
  // out of the measured width, as the flag that counts them is not set.
  Record(GdipSetStringFormatFlags(format.get(), singleLine ? Gdiplus::StringFormatFlagsNoWrap : 0));
  // Any negative limit means none: GDI+ refuses a layout rectangle of negative width.
  Gdiplus::RectF layout(0, 0, 0, 0);
  if (widthLimit >= 0) {
    Gdiplus::REAL height = 0;
    // A single line gets a layout just one line high, taken from measuring the sample in the same
    // font. Wrapped text keeps height 0, which GDI+ reads as no limit, so it may grow downwards.
    if (singleLine) {
      Gdiplus::RectF unlimited(0, 0, 0, 0);
      Gdiplus::RectF sample;
      // The count of 2 is the length of kLineSample and has to change with it.
      Record(GdipMeasureString(graphics.get(), kLineSample, 2, font, &unlimited, format.get(), &sample, nullptr,
                               nullptr));
      height = sample.Height;
    }
    layout = Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(widthLimit), height);
  }
  Gdiplus::RectF box(0, 0, 0, 0);
  Record(GdipMeasureString(graphics.get(), text.c_str(), static_cast<INT>(text.size()), font, &layout, format.get(),
                           &box, nullptr, nullptr));
  // Adding 1 before the cast drops the fraction keeps the box from being narrower than the text: a
  // width of 41.3 from X 0 gives 42.3 and is stored as 42. A width of exactly 41 also becomes 42.
  return RECT{static_cast<LONG>(box.X), static_cast<LONG>(box.Y), static_cast<LONG>(box.X + box.Width + 1.0),
              static_cast<LONG>(box.Y + box.Height + 1.0)};
}

// Pen and path are cast without a check, so both must be the GDI+ classes of this layer.
void RenderContext_GdiPlus::DrawPath(const IPath* path, const IPen* pen) {
  if (!path || !pen) return;
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics(Gdiplus::SmoothingModeAntiAlias);
  if (!graphics) return;
  Record(GdipDrawPath(graphics.get(), static_cast<const Pen_GdiPlus*>(pen)->GetGpPen(),
                      static_cast<const Path_Gdiplus*>(path)->GetGpPath()));
}

void RenderContext_GdiPlus::FillPath(const IPath* path, const IBrush* brush) {
  if (!path || !brush) return;
  const auto* gdiplusBrush = static_cast<const Brush_Gdiplus*>(brush);
  // A solid fill takes precedence over a texture. A brush with neither draws nothing.
  Gdiplus::GpBrush* fill = gdiplusBrush->GetSolid() ? gdiplusBrush->GetSolid() : gdiplusBrush->GetTexture();
  if (!fill) return;
  GdiplusPtr<Gdiplus::GpGraphics> graphics = NewGraphics(Gdiplus::SmoothingModeAntiAlias);
  if (!graphics) return;
  Record(GdipFillPath(graphics.get(), fill, static_cast<const Path_Gdiplus*>(path)->GetGpPath()));
}

// Wraps dc_ in a new GDI+ graphics, or returns an empty pointer that the callers have to check.
// The default smoothing mode is not set explicitly, since a new graphics already has it.
GdiplusPtr<Gdiplus::GpGraphics> RenderContext_GdiPlus::NewGraphics(Gdiplus::SmoothingMode smoothing) {
  Gdiplus::GpGraphics* graphics = nullptr;
  Record(GdipCreateFromHDC(dc_, &graphics));
  GdiplusPtr<Gdiplus::GpGraphics> owned(graphics);
  if (owned && smoothing != Gdiplus::SmoothingModeDefault) Record(GdipSetSmoothingMode(graphics, smoothing));
  return owned;
}

// The width is in world units, which equal pixels as long as no transform is set on the graphics.
GdiplusPtr<Gdiplus::GpPen> RenderContext_GdiPlus::NewPen(DWORD color, int width) {
  Gdiplus::GpPen* pen = nullptr;
  Record(GdipCreatePen1(color, static_cast<Gdiplus::REAL>(width), Gdiplus::UnitWorld, &pen));
  return GdiplusPtr<Gdiplus::GpPen>(pen);
}

GdiplusPtr<Gdiplus::GpSolidFill> RenderContext_GdiPlus::NewSolidBrush(DWORD color) {
  Gdiplus::GpSolidFill* brush = nullptr;
  Record(GdipCreateSolidFill(color, &brush));
  return GdiplusPtr<Gdiplus::GpSolidFill>(brush);
}

// Translates the style bits into a GDI+ string format for both text draws. The text itself is
// needed because its letters help decide the reading direction, and with it which side Near and
// Far stand for.
GdiplusPtr<Gdiplus::GpStringFormat> RenderContext_GdiPlus::FormatFor(UINT style, bool lineLimit,
                                                                   std::wstring_view text) {
  Gdiplus::GpStringFormat* shared = nullptr;
  Gdiplus::GpStringFormat* cloned = nullptr;
  Record(GdipStringFormatGetGenericTypographic(&shared));
  Record(GdipCloneStringFormat(shared, &cloned));
  GdiplusPtr<Gdiplus::GpStringFormat> format(cloned);
  if (!format) return format;
  // The typographic format does not trim, so without this bit text that is too long gets no
  // ellipsis.
  if (style & kTextEndEllipsis) Record(GdipSetStringFormatTrimming(cloned, Gdiplus::StringTrimmingEllipsisCharacter));
  // In a right-to-left interface text with right-to-left letters reads from the right, so that
  // the number after "...: " ends up at the left, and a paragraph (text that may wrap) without
  // a centre or right bit starts its lines at the right edge. A single-line label keeps the
  // place its skin gives it: the skins are not mirrored, and moving it to its right end would
  // run it into whatever stands right of it. Text without right-to-left letters (a path, a
  // version) is drawn as in any other language. GDI+ counts Near and Far from where reading
  // starts.
  const bool readsRightToLeft = IsRightToLeftUi() && HasRightToLeftLetters(text);
  // Starts from zero because setting the flags replaces the format's own. Clipping, wrapping and
  // the line limit thus depend only on the style and lineLimit, not on the typographic defaults.
  INT flags = 0;
  if (style & kTextNoClip) flags |= Gdiplus::StringFormatFlagsNoClip;
  if (style & kTextSingleLine) flags |= Gdiplus::StringFormatFlagsNoWrap;
  if (lineLimit) flags |= Gdiplus::StringFormatFlagsLineLimit;
  if (readsRightToLeft) flags |= Gdiplus::StringFormatFlagsDirectionRightToLeft;
  Record(GdipSetStringFormatFlags(cloned, flags));
  // Decides the visible side first; the lines below turn it into Near or Far. A right-to-left
  // paragraph without alignment bits goes to the right, while a single-line label without them
  // stays at the left.
  const bool atRight =
      (style & kTextRight) || (readsRightToLeft && !(style & (kTextCenter | kTextSingleLine)));
  // With right-to-left reading the line starts at the right, so the right edge is Near and the
  // left edge is Far. A right-to-left label that keeps its place at the left therefore ends up
  // with Far.
  const Gdiplus::StringAlignment rightEdge =
      readsRightToLeft ? Gdiplus::StringAlignmentNear : Gdiplus::StringAlignmentFar;
  const Gdiplus::StringAlignment leftEdge =
      readsRightToLeft ? Gdiplus::StringAlignmentFar : Gdiplus::StringAlignmentNear;
  // The centre bit is tested first and wins if the right bit is set as well. Centre needs no swap,
  // as it is the same from both sides.
  const Gdiplus::StringAlignment align = (style & kTextCenter) ? Gdiplus::StringAlignmentCenter
                                         : atRight              ? rightEdge
                                                                : leftEdge;
  // Vertical placement does not depend on the reading direction. The centre bit wins over the
  // bottom bit, and text with neither starts at the top.
  const Gdiplus::StringAlignment lineAlign = (style & kTextVCenter)  ? Gdiplus::StringAlignmentCenter
                                             : (style & kTextBottom) ? Gdiplus::StringAlignmentFar
                                                                     : Gdiplus::StringAlignmentNear;
  Record(GdipSetStringFormatAlign(cloned, align));
  Record(GdipSetStringFormatLineAlign(cloned, lineAlign));
  return format;
}

}  // namespace ui
