// GDI+ start-up, graphics objects, brushes, pens, image attributes and the drawing calls.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/gdi/gdiplus_objects.h"

namespace platform::gdiplus {
namespace {

// Raised by GdiplusStartup and lowered by GdiplusShutdown. Started reads it, and the functions
// that create brushes, pens, image attributes or graphics on a DC refuse to work while it is zero.
// It is atomic because callers may start and stop from different threads.
std::atomic<int> startCount{0};

// Integer coordinates are pixel centres for strokes (see gdiplus_objects.h).
constexpr double kPixelCentre = 0.5;

// Called inside the cairo_save/cairo_restore pair of Stroke and Fill, so the mode is read afresh
// for each shape and a change through GdipSetSmoothingMode shows at the next drawing call. Modes
// other than the three tested here draw hard edges.
void SetSmoothing(Graphics* graphics) {
  const bool smooth = graphics->smoothing == SmoothingModeAntiAlias || graphics->smoothing == SmoothingModeAntiAlias8x8 ||
                      graphics->smoothing == SmoothingModeHighQuality;
  cairo_set_antialias(graphics->cr, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// An ARGB value is 0xAARRGGBB with unpremultiplied colour, which is also what
// cairo_set_source_rgba expects, so the channels are only scaled to 0..1. 0x80FF0000 becomes red
// 1.0 with alpha 128/255, about 0.502.
void SetColor(cairo_t* cr, ARGB color) {
  cairo_set_source_rgba(cr, ((color >> 16) & 0xff) / 255.0, ((color >> 8) & 0xff) / 255.0, (color & 0xff) / 255.0,
                        (color >> 24) / 255.0);
}

// Modes not listed, such as the default, low-quality and plain bilinear ones, get cairo's middle
// filter. GdipDrawImageRectRect skips this choice when it copies an image without scaling.
cairo_filter_t FilterFor(InterpolationMode mode) {
  switch (mode) {
    case InterpolationModeNearestNeighbor:
      return CAIRO_FILTER_NEAREST;
    case InterpolationModeHighQuality:
    case InterpolationModeHighQualityBicubic:
    case InterpolationModeHighQualityBilinear:
    case InterpolationModeBicubic:
      return CAIRO_FILTER_BEST;
    default:
      return CAIRO_FILTER_GOOD;
  }
}

// Strokes the path that `trace` builds with the pen.
template <class Trace>
GpStatus Stroke(GpGraphics* handle, GpPen* penHandle, Trace trace) {
  // Both handles are checked before the context is touched, so a refused call leaves no cairo_save
  // open. The lambda in `trace` runs only after that and may assume a valid context.
  Graphics* graphics = As<Graphics>(handle);
  Pen* pen = As<Pen>(penHandle);
  if (!graphics || !pen) return InvalidParameter;
  cairo_t* cr = graphics->cr;
  cairo_save(cr);
  SetSmoothing(graphics);
  // Moves whole coordinates to the middle of their pixels. A pen of width 1 along y = 3 then
  // covers exactly 3 to 4; without the shift it would cover 2.5 to 3.5 and touch two rows. Fill
  // has no such shift, because its coordinates are pixel edges.
  cairo_translate(cr, kPixelCentre, kPixelCentre);
  trace(cr);
  // The line width is measured in the user space in force at cairo_stroke, so `trace` must have
  // undone any scaling of its own by now, as TraceEllipse does.
  SetPenStyle(cr, pen);
  if (pen->brush) {
    SetBrushSource(cr, pen->brush.get());
  } else {
    SetColor(cr, pen->color);
  }
  // cairo_stroke also clears the path, so nothing carries over into the next call. The restore
  // then drops the shift, source, dashes and antialiasing together.
  cairo_stroke(cr);
  cairo_restore(cr);
  return Ok;
}

// Fills the path that `trace` builds. The trace may also set drawing state such as the fill rule,
// as GdipFillPath does, because it runs between the save and the restore and before cairo_fill.
template <class Trace>
GpStatus Fill(GpGraphics* handle, GpBrush* brushHandle, Trace trace) {
  Graphics* graphics = As<Graphics>(handle);
  Brush* brush = As<Brush>(brushHandle);
  if (!graphics || !brush) return InvalidParameter;
  cairo_t* cr = graphics->cr;
  cairo_save(cr);
  SetSmoothing(graphics);
  trace(cr);
  SetBrushSource(cr, brush);
  cairo_fill(cr);
  cairo_restore(cr);
  return Ok;
}

// Draws a unit circle through a scaled matrix: x = 10 and width = 20 give a centre at 20 and a
// radius of 10. Width and height must not be zero, since a zero scale cannot be inverted and puts
// the cairo context into a lasting error state; callers return before that.
void TraceEllipse(cairo_t* cr, double x, double y, double width, double height) {
  cairo_save(cr);
  cairo_translate(cr, x + width / 2, y + height / 2);
  cairo_scale(cr, width / 2, height / 2);
  // Starts a fresh subpath, so that cairo_arc does not draw a line from an earlier current point
  // to the start of the circle.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  // The path survives the restore because it is not part of cairo's saved state, while the scaling
  // goes away. A pen would otherwise be stretched along with the ellipse.
  cairo_restore(cr);
}

// A copy of part of `source` with the colour matrix applied to each unpremultiplied pixel.
cairo_surface_t* ApplyColorMatrix(cairo_surface_t* source, int x, int y, int width, int height,
                                  const ColorMatrix& m) {
  // The result belongs to the caller and is null when NewImageSurface refuses the size. The part
  // must lie inside `source`, because the loop below does no bounds checks, and `source` must be
  // an image surface with 32-bit pixels.
  cairo_surface_t* result = NewImageSurface(width, height);
  if (!result) return nullptr;
  // Pending drawing has to reach memory before the pixels are read directly;
  // cairo_surface_mark_dirty at the end tells cairo the reverse, that the result was written
  // behind its back.
  cairo_surface_flush(source);
  const int sourceStride = cairo_image_surface_get_stride(source);
  const int resultStride = cairo_image_surface_get_stride(result);
  const uint8_t* in = cairo_image_surface_get_data(source);
  uint8_t* out = cairo_image_surface_get_data(result);
  for (int row = 0; row < height; ++row) {
    const auto* from = reinterpret_cast<const uint32_t*>(in + (y + row) * sourceStride) + x;
    auto* to = reinterpret_cast<uint32_t*>(out + row * resultStride);
    for (int column = 0; column < width; ++column) {
      const uint32_t pixel = from[column];
      const double a = (pixel >> 24) / 255.0;
      double c[4] = {0, 0, 0, a};  // r, g, b, a unpremultiplied
      // ARGB32 stores colour multiplied by alpha, so it is divided out before the matrix applies.
      // Pixel 0x80400000 has a = 128/255 and red 64/255, which gives red 0.5. A fully transparent
      // pixel has no colour to recover and stays at zero, which also avoids dividing by zero.
      if (a > 0) {
        c[0] = ((pixel >> 16) & 0xff) / 255.0 / a;
        c[1] = ((pixel >> 8) & 0xff) / 255.0 / a;
        c[2] = (pixel & 0xff) / 255.0 / a;
      }
      double r[4];
      for (int j = 0; j < 4; ++j) {
        // The pixel is a row vector multiplied by the matrix: row i says what input channel i adds
        // to each output, and row 4 is a constant offset. The clamp keeps the sums within what a
        // byte can hold.
        r[j] = c[0] * m.m[0][j] + c[1] * m.m[1][j] + c[2] * m.m[2][j] + c[3] * m.m[3][j] + m.m[4][j];
        r[j] = std::clamp(r[j], 0.0, 1.0);
      }
      // Multiplies by the new alpha, r[3], and not the old one, since the result must be
      // premultiplied again. With an identity matrix the red of 0.5 at alpha 128/255 comes back as
      // 64. No colour byte can exceed the alpha byte, as both round from ordered values.
      const auto byte = [&](double v) { return static_cast<uint32_t>(std::lround(v * r[3] * 255)); };
      to[column] = static_cast<uint32_t>(std::lround(r[3] * 255)) << 24 | byte(r[0]) << 16 | byte(r[1]) << 8 | byte(r[2]);
    }
  }
  cairo_surface_mark_dirty(result);
  return result;
}

// The constant alpha of a matrix that only scales alpha, or -1.
double AlphaScaleOf(const ColorMatrix& m) {
  // The comparison is exact, so a matrix that is even slightly off identity elsewhere takes the
  // per-pixel route in GdipDrawImageRectRect. A negative alpha scale also goes that way, because
  // the caller treats every negative answer as "not a plain alpha scale".
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      if (i == 3 && j == 3) continue;
      const double expected = i == j ? 1.0 : 0.0;
      if (m.m[i][j] != expected) return -1;
    }
  }
  return m.m[3][3];
}

}  // namespace

bool Started() { return startCount.load() > 0; }

// Each Brush owns one reference to its texture, which is why GdipCloneBrush must add a reference
// for the copy.
Brush::~Brush() {
  if (texture) cairo_surface_destroy(texture);
}

// Returns a surface the caller must destroy, or null. Besides the limit per side there is one of
// 64 << 20 = 67108864 pixels in total: 8192 x 8192 just fits, 10000 x 10000 is refused.
cairo_surface_t* NewImageSurface(int width, int height) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
      int64_t{width} * height > (int64_t{64} << 20)) {
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // cairo reports failure through an error surface and not through null, so the status has to be
  // checked, and the error surface is released like any other.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

// Takes its own reference to `surface`; the caller keeps its reference and still has to release
// it. The starting matrix is kept in `base` so that world transforms can be set and reset relative
// to it.
Graphics* NewSurfaceGraphics(cairo_surface_t* surface) {
  auto* graphics = new Graphics;
  graphics->surface = cairo_surface_reference(surface);
  graphics->cr = cairo_create(surface);
  cairo_get_matrix(graphics->cr, &graphics->base);
  return graphics;
}

cairo_t* ScratchContext() {
  // Unbounded: pango leaves out glyphs that fall outside a surface's extents, so a bounded
  // scratch surface would lose the text of a path placed away from the origin.
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* cr = cairo_create(surface);
  // The context holds its own reference, so the surface lives exactly as long as the context, and
  // the caller only has to destroy the context.
  cairo_surface_destroy(surface);
  return cr;
}

// cairo fixes a pattern to the user space in force when it is set as source. Texture and gradient
// coordinates therefore follow the matrix of `cr` at this call, including the world transform and,
// for pens, the half-pixel shift.
void SetBrushSource(cairo_t* cr, const Brush* brush) {
  switch (brush->kind) {
    case BrushKind::Solid:
      SetColor(cr, brush->color);
      return;
    case BrushKind::Texture: {
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(brush->texture);
      // Clamp leaves everything outside the single texture tile transparent, whereas the gradient
      // below continues its end colours. The flipping wrap modes all become a reflection on both
      // axes.
      cairo_pattern_set_extend(pattern, brush->wrap == WrapModeClamp ? CAIRO_EXTEND_NONE
                                        : brush->wrap == WrapModeTile ? CAIRO_EXTEND_REPEAT
                                                                      : CAIRO_EXTEND_REFLECT);
      cairo_set_source(cr, pattern);
      // cairo_set_source took its own reference, so this drops only the local one.
      cairo_pattern_destroy(pattern);
      return;
    }
    case BrushKind::Gradient: {
      const RectF& r = brush->rect;
      // The default axis is horizontal, and the other modes move its ends. For a rect at (10, 20)
      // sized 100 x 50 it runs (10,20) to (110,20); vertical gives (10,20) to (10,70), forward
      // diagonal (10,20) to (110,70) and backward diagonal (10,70) to (110,20).
      double x1 = r.X, y1 = r.Y, x2 = r.X + r.Width, y2 = r.Y;
      if (brush->gradientMode == LinearGradientModeVertical) { x2 = r.X; y2 = r.Y + r.Height; }
      if (brush->gradientMode == LinearGradientModeForwardDiagonal) { y2 = r.Y + r.Height; }
      if (brush->gradientMode == LinearGradientModeBackwardDiagonal) { y1 = r.Y + r.Height; }
      cairo_pattern_t* pattern = cairo_pattern_create_linear(x1, y1, x2, y2);
      // A blend places, at each position, the colour that far (its factor) from the first
      // colour towards the second.
      std::vector<REAL> factors = brush->blendFactors, positions = brush->blendPositions;
      // Without a blend the stops are simply the first colour at 0 and the second at 1. Otherwise
      // both vectors have equal length, since GdipSetLineBlend fills them together.
      if (factors.empty()) factors = positions = {0, 1};
      for (size_t i = 0; i < factors.size(); ++i) {
        const double f = factors[i];
        auto channel = [&](int shift) {
          const double a = (brush->color >> shift) & 0xff, b = (brush->color2 >> shift) & 0xff;
          // Interpolates each channel, alpha included: from 100 to 200 with a factor of 0.25 gives
          // 125, passed on as 125/255.
          return (a + (b - a) * f) / 255.0;
        };
        cairo_pattern_add_color_stop_rgba(pattern, positions[i], channel(16), channel(8), channel(0), channel(24));
      }
      cairo_pattern_set_extend(pattern, brush->wrap == WrapModeClamp ? CAIRO_EXTEND_PAD
                                        : brush->wrap == WrapModeTile ? CAIRO_EXTEND_REPEAT
                                                                      : CAIRO_EXTEND_REFLECT);
      cairo_set_source(cr, pattern);
      cairo_pattern_destroy(pattern);
      return;
    }
  }
}

void SetPenStyle(cairo_t* cr, const Pen* pen) {
  // A pen of width 0 draws one pixel wide, as in GDI+.
  const double width = pen->width > 0 ? pen->width : 1.0;
  cairo_set_line_width(cr, width);
  // cairo has one cap setting for both ends of a line, and the start cap decides it. Shapes
  // without a cairo counterpart, such as triangles and arrows, end flat.
  switch (pen->startCap) {
    case LineCapSquare:
    case LineCapSquareAnchor:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
      break;
    case LineCapRound:
    case LineCapRoundAnchor:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      break;
    default:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  }
  cairo_set_line_join(cr, pen->join == LineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                          : pen->join == LineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
  std::vector<double> dashes;
  switch (pen->dash) {
    case DashStyleDash:
      dashes = {3, 1};
      break;
    case DashStyleDot:
      dashes = {1, 1};
      break;
    case DashStyleDashDot:
      dashes = {3, 1, 1, 1};
      break;
    case DashStyleDashDotDot:
      dashes = {3, 1, 1, 1, 1, 1};
      break;
    default:
      break;
  }
  // Dash patterns are written in multiples of the pen width, while cairo wants user-space lengths.
  // A dashed pen of width 2 turns {3, 1} into a dash of 6 and a gap of 2.
  for (double& dash : dashes) dash *= width;
  // For a solid or unknown style the list is empty, and a count of 0 switches dashing off in
  // cairo.
  cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
  // Must come after the start cap is set, because it replaces it: cairo uses the same cap for
  // dashes and line ends.
  if (!dashes.empty() && pen->dashCap == DashCapRound) cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

}  // namespace platform::gdiplus

using namespace platform::gdiplus;
namespace gdi = platform::gdi;

namespace Gdiplus {

// The arguments are checked before the count changes, so a failed start needs no matching
// shutdown. The token is the new count and therefore not zero, which GdiplusShutdown relies on to
// tell it from an unset one.
Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion < 1 || input->GdiplusVersion > 2) return UnsupportedGdiplusVersion;
  if (input->SuppressBackgroundThread && !output) return InvalidParameter;
  if (output) *output = GdiplusStartupOutput{nullptr, nullptr};
  *token = static_cast<ULONG_PTR>(++startCount);
  return Ok;
}

// Starts nest: after two starts, the first shutdown leaves Started true. A zero token, or a call
// with no start outstanding, changes nothing.
VOID WINAPI GdiplusShutdown(ULONG_PTR token) {
  if (token != 0 && startCount.load() > 0) --startCount;
}

namespace DllExports {

GpStatus WINAPI GdipCreateFromHDC(HDC handle, GpGraphics** result) {
  if (!result) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  gdi::DeviceContext* dc = gdi::FindDC(handle);
  if (!dc) return OutOfMemory;  // what GDI+ answers for a DC it cannot use
  cairo_t* cr = gdi::BeginDrawing(dc);
  Graphics* graphics = nullptr;
  if (cr) {
    graphics = new Graphics;
    // The graphics keeps the context from BeginDrawing until GdipDeleteGraphics, which must give
    // it back through FinishDrawing. Setting `dc` here marks that duty.
    graphics->cr = cr;
    graphics->dc = dc;
    // BeginDrawing may already have flipped rows and moved the origin. Keeping that matrix as
    // `base` lets later world transforms build on it without losing it.
    cairo_get_matrix(cr, &graphics->base);
  } else {
    // A DC without pixels of its own (the screen): drawing lands nowhere, measuring works.
    cairo_surface_t* nowhere = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    graphics = NewSurfaceGraphics(nowhere);
    // NewSurfaceGraphics took its own reference, so the graphics is now the only holder of the 1x1
    // surface.
    cairo_surface_destroy(nowhere);
  }
  *result = HandleOf<GpGraphics>(graphics);
  return Ok;
}

GpStatus WINAPI GdipDeleteGraphics(GpGraphics* handle) {
  Graphics* graphics = As<Graphics>(handle);
  if (!graphics) return InvalidParameter;
  graphics->tag = Tag{0};
  // The DC may have been deleted while the graphics was alive, so the pointer is looked up among
  // the live objects before use. If it is gone, or there never was one, only the cairo context is
  // destroyed.
  if (graphics->dc && gdi::FindDC(reinterpret_cast<HDC>(graphics->dc))) {
    gdi::FinishDrawing(graphics->dc, graphics->cr);
  } else {
    cairo_destroy(graphics->cr);
  }
  // A graphics made by NewSurfaceGraphics holds a surface reference. The flush makes the finished
  // drawing visible to code that reads the pixels directly.
  if (graphics->surface) {
    cairo_surface_flush(graphics->surface);
    cairo_surface_destroy(graphics->surface);
  }
  delete graphics;
  return Ok;
}

GpStatus WINAPI GdipSetWorldTransform(GpGraphics* handle, GpMatrix* matrixHandle) {
  Graphics* graphics = As<Graphics>(handle);
  Matrix* matrix = As<Matrix>(matrixHandle);
  if (!graphics || !matrix) return InvalidParameter;
  cairo_matrix_t combined;
  // cairo_matrix_multiply applies its first operand first, so points pass through the world
  // transform and then `base`. With a world scale of 2 and a base shift of -5, x = 10 lands at 15.
  // Starting from `base` each time makes a new transform replace the previous one instead of
  // adding to it.
  cairo_matrix_multiply(&combined, &matrix->matrix, &graphics->base);
  cairo_set_matrix(graphics->cr, &combined);
  return Ok;
}

GpStatus WINAPI GdipResetWorldTransform(GpGraphics* handle) {
  Graphics* graphics = As<Graphics>(handle);
  if (!graphics) return InvalidParameter;
  cairo_set_matrix(graphics->cr, &graphics->base);
  return Ok;
}

GpStatus WINAPI GdipSetSmoothingMode(GpGraphics* handle, SmoothingMode mode) {
  Graphics* graphics = As<Graphics>(handle);
  // The range test depends on the order of the enum values and also refuses SmoothingModeInvalid,
  // which is -1. The mode is only stored here; SetSmoothing turns it into a cairo setting when a
  // shape is drawn.
  if (!graphics || mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias8x8) return InvalidParameter;
  graphics->smoothing = mode;
  return Ok;
}

GpStatus WINAPI GdipGetSmoothingMode(GpGraphics* handle, SmoothingMode* mode) {
  Graphics* graphics = As<Graphics>(handle);
  if (!graphics || !mode) return InvalidParameter;
  *mode = graphics->smoothing;
  return Ok;
}

GpStatus WINAPI GdipSetInterpolationMode(GpGraphics* handle, InterpolationMode mode) {
  Graphics* graphics = As<Graphics>(handle);
  if (!graphics || mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic) {
    return InvalidParameter;
  }
  // Read by GdipDrawImageRectRect, through FilterFor, at the time an image is drawn.
  graphics->interpolation = mode;
  return Ok;
}

GpStatus WINAPI GdipGetInterpolationMode(GpGraphics* handle, InterpolationMode* mode) {
  Graphics* graphics = As<Graphics>(handle);
  if (!graphics || !mode) return InvalidParameter;
  *mode = graphics->interpolation;
  return Ok;
}

GpStatus WINAPI GdipSetTextRenderingHint(GpGraphics* handle, TextRenderingHint hint) {
  Graphics* graphics = As<Graphics>(handle);
  if (!graphics || hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit) {
    return InvalidParameter;
  }
  graphics->textHint = hint;
  return Ok;
}

GpStatus WINAPI GdipGetTextRenderingHint(GpGraphics* handle, TextRenderingHint* hint) {
  Graphics* graphics = As<Graphics>(handle);
  if (!graphics || !hint) return InvalidParameter;
  *hint = graphics->textHint;
  return Ok;
}

GpStatus WINAPI GdipGraphicsClear(GpGraphics* handle, ARGB color) {
  Graphics* graphics = As<Graphics>(handle);
  if (!graphics) return InvalidParameter;
  cairo_save(graphics->cr);
  // The source operator replaces pixels, alpha included, instead of blending over them, so
  // clearing with colour 0 really leaves transparent pixels. The context's clip still limits the
  // area.
  cairo_set_operator(graphics->cr, CAIRO_OPERATOR_SOURCE);
  SetColor(graphics->cr, color);
  cairo_paint(graphics->cr);
  cairo_restore(graphics->cr);
  return Ok;
}

GpStatus WINAPI GdipCreateSolidFill(ARGB color, GpSolidFill** result) {
  if (!result) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  auto* brush = new Brush;
  brush->color = color;
  *result = HandleOf<GpSolidFill>(brush);
  return Ok;
}

GpStatus WINAPI GdipGetSolidFillColor(GpSolidFill* handle, ARGB* color) {
  Brush* brush = As<Brush>(handle);
  if (!brush || !color || brush->kind != BrushKind::Solid) return InvalidParameter;
  *color = brush->color;
  return Ok;
}

GpStatus WINAPI GdipCreateTexture(GpImage* imageHandle, GpWrapMode wrapMode, GpTexture** result) {
  Image* image = As<Image>(imageHandle);
  if (!image || !result || wrapMode < WrapModeTile || wrapMode > WrapModeClamp) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  // The brush gets its own copy of the pixels, so later drawing into the image, or deleting it,
  // does not affect the brush.
  cairo_surface_t* copy = NewImageSurface(image->width, image->height);
  if (!copy) return OutOfMemory;
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, image->Active(), 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto* brush = new Brush;
  brush->kind = BrushKind::Texture;
  brush->texture = copy;
  brush->wrap = wrapMode;
  *result = HandleOf<GpTexture>(brush);
  return Ok;
}

GpStatus WINAPI GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB color1, ARGB color2, LinearGradientMode mode,
                                            GpWrapMode wrapMode, GpLineGradient** result) {
  if (!rect || !result || mode < LinearGradientModeHorizontal || mode > LinearGradientModeBackwardDiagonal) {
    return InvalidParameter;
  }
  if (!Started()) return GdiplusNotInitialized;
  if (rect->Width <= 0 || rect->Height <= 0) return OutOfMemory;  // GDI+'s answer for a flat gradient
  auto* brush = new Brush;
  brush->kind = BrushKind::Gradient;
  brush->rect = *rect;
  brush->color = color1;
  brush->color2 = color2;
  brush->gradientMode = mode;
  brush->wrap = wrapMode;
  *result = HandleOf<GpLineGradient>(brush);
  return Ok;
}

GpStatus WINAPI GdipSetLineBlend(GpLineGradient* handle, const REAL* blend, const REAL* positions, INT count) {
  Brush* brush = As<Brush>(handle);
  if (!brush || brush->kind != BrushKind::Gradient || !blend || !positions || count < 2) return InvalidParameter;
  // The first position must be exactly 0 and the last exactly 1, so the stops span the whole axis.
  // Factors {0, 1, 0} at {0, 0.5, 1} run from the first colour to the second and back.
  if (positions[0] != 0 || positions[count - 1] != 1) return InvalidParameter;
  brush->blendFactors.assign(blend, blend + count);
  brush->blendPositions.assign(positions, positions + count);
  return Ok;
}

GpStatus WINAPI GdipCloneBrush(GpBrush* handle, GpBrush** result) {
  Brush* brush = As<Brush>(handle);
  if (!brush || !result) return InvalidParameter;
  auto* clone = new Brush(*brush);
  // The copy constructor copied just the surface pointer. Without this extra reference, deleting
  // one brush would free the texture under the other. Sharing is enough because a brush's texture
  // is not drawn into after its creation.
  if (clone->texture) cairo_surface_reference(clone->texture);
  *result = HandleOf<GpBrush>(clone);
  return Ok;
}

GpStatus WINAPI GdipDeleteBrush(GpBrush* handle) { return DeleteAs<Brush>(handle); }

GpStatus WINAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** result) {
  if (!result || unit < UnitWorld || unit > UnitMillimeter || unit == UnitDisplay) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  auto* pen = new Pen;
  pen->color = color;
  pen->width = width;
  pen->unit = unit;
  *result = HandleOf<GpPen>(pen);
  return Ok;
}

GpStatus WINAPI GdipCreatePen2(GpBrush* brushHandle, REAL width, GpUnit unit, GpPen** result) {
  Brush* brush = As<Brush>(brushHandle);
  if (!brush || !result || unit < UnitWorld || unit > UnitMillimeter || unit == UnitDisplay) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  // The pen works on a clone, so the caller may change or delete its brush right after this call.
  GpBrush* copy = nullptr;
  const GpStatus status = GdipCloneBrush(brushHandle, &copy);
  if (status != Ok) return status;
  auto* pen = new Pen;
  pen->color = brush->color;
  pen->width = width;
  pen->unit = unit;
  // The deleter sends the clone through DeleteAs, like a brush deleted by handle. Shared ownership
  // lets copies of a Pen refer to one brush, which goes away with the last of them. Stroke prefers
  // this brush over the pen's colour.
  pen->brush = std::shared_ptr<const Brush>(As<Brush>(copy), [](const Brush* b) { DeleteAs<Brush>(HandleOf<GpBrush>(const_cast<Brush*>(b))); });
  *result = HandleOf<GpPen>(pen);
  return Ok;
}

GpStatus WINAPI GdipClonePen(GpPen* handle, GpPen** result) {
  return CloneAs<Pen>(handle, result);
}

GpStatus WINAPI GdipDeletePen(GpPen* handle) { return DeleteAs<Pen>(handle); }

// Setters and getters of one pen field each.
#define CORVANTH_PEN_FIELD(Set, Get, Type, field)          \
  GpStatus WINAPI Set(GpPen* handle, Type value) {         \
    Pen* pen = As<Pen>(handle);                            \
    if (!pen) return InvalidParameter;                     \
    pen->field = value;                                    \
    return Ok;                                             \
  }                                                        \
  GpStatus WINAPI Get(GpPen* handle, Type* value) {        \
    Pen* pen = As<Pen>(handle);                            \
    if (!pen || !value) return InvalidParameter;           \
    *value = pen->field;                                   \
    return Ok;                                             \
  }
// Each line below defines one setter and one getter. Values are stored as given and interpreted by
// SetPenStyle at the next stroke: a width of 0 or less draws as 1, an unknown cap as flat, an
// unknown join as a miter and an unknown dash style as solid.
CORVANTH_PEN_FIELD(GdipSetPenWidth, GdipGetPenWidth, REAL, width)
CORVANTH_PEN_FIELD(GdipSetPenColor, GdipGetPenColor, ARGB, color)
CORVANTH_PEN_FIELD(GdipSetPenStartCap, GdipGetPenStartCap, GpLineCap, startCap)
CORVANTH_PEN_FIELD(GdipSetPenEndCap, GdipGetPenEndCap, GpLineCap, endCap)
CORVANTH_PEN_FIELD(GdipSetPenDashCap197819, GdipGetPenDashCap197819, GpDashCap, dashCap)
CORVANTH_PEN_FIELD(GdipSetPenLineJoin, GdipGetPenLineJoin, GpLineJoin, join)
CORVANTH_PEN_FIELD(GdipSetPenDashStyle, GdipGetPenDashStyle, GpDashStyle, dash)
#undef CORVANTH_PEN_FIELD

GpStatus WINAPI GdipCreateImageAttributes(GpImageAttributes** result) {
  if (!result) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  *result = HandleOf<GpImageAttributes>(new ImageAttributes);
  return Ok;
}

GpStatus WINAPI GdipDisposeImageAttributes(GpImageAttributes* handle) { return DeleteAs<ImageAttributes>(handle); }

GpStatus WINAPI GdipSetImageAttributesColorMatrix(GpImageAttributes* handle, ColorAdjustType type, BOOL enable,
                                                  const ColorMatrix* colorMatrix, const ColorMatrix*,
                                                  ColorMatrixFlags) {
  ImageAttributes* attributes = As<ImageAttributes>(handle);
  if (!attributes || (enable && !colorMatrix)) return InvalidParameter;
  // Images are drawn with the bitmap (or default) adjustments; the others never apply here.
  if (type != ColorAdjustTypeDefault && type != ColorAdjustTypeBitmap) return Ok;
  // Disabling needs no matrix and leaves the stored one in place; `hasMatrix` alone decides
  // whether drawing uses it.
  attributes->hasMatrix = enable;
  if (enable) attributes->matrix = *colorMatrix;
  return Ok;
}

GpStatus WINAPI GdipDrawImageRectRect(GpGraphics* handle, GpImage* imageHandle, REAL destX, REAL destY,
                                      REAL destWidth, REAL destHeight, REAL sourceX, REAL sourceY, REAL sourceWidth,
                                      REAL sourceHeight, GpUnit sourceUnit, const GpImageAttributes* attributesHandle,
                                      DrawImageAbort, VOID*) {
  Graphics* graphics = As<Graphics>(handle);
  Image* image = As<Image>(imageHandle);
  const ImageAttributes* attributes = As<ImageAttributes>(attributesHandle);
  // Attributes are optional: a null handle means no adjustment, but a handle that is given and
  // does not resolve is an error.
  if (!graphics || !image || (attributesHandle && !attributes)) return InvalidParameter;
  if (sourceUnit != UnitPixel) return NotImplemented;
  if (destWidth < 0 || destHeight < 0 || sourceWidth < 0 || sourceHeight < 0) return InvalidParameter;
  // An empty source or destination is a successful call that draws nothing. Returning here also
  // protects the divisions by sourceWidth and sourceHeight below.
  if (destWidth == 0 || destHeight == 0 || sourceWidth == 0 || sourceHeight == 0) return Ok;
  // Only the part of the source inside the image is drawn; the destination shrinks with it.
  const double left = std::max<double>(sourceX, 0), top = std::max<double>(sourceY, 0);
  // Worked example: sourceX -10 and sourceWidth 100 drawn into destX 0 and destWidth 200, from an
  // image 50 wide. The used part is 0 to 50, the scale is 2, and the destination becomes dx = 20,
  // dw = 100. The scale comes from the requested sizes, so cutting the part does not stretch it.
  const double right = std::min<double>(sourceX + sourceWidth, image->width);
  const double bottom = std::min<double>(sourceY + sourceHeight, image->height);
  if (right <= left || bottom <= top) return Ok;
  const double scaleX = destWidth / sourceWidth, scaleY = destHeight / sourceHeight;
  const double dx = destX + (left - sourceX) * scaleX, dy = destY + (top - sourceY) * scaleY;
  const double dw = (right - left) * scaleX, dh = (bottom - top) * scaleY;

  double alpha = 1.0;
  cairo_surface_t* source = image->Active();
  cairo_surface_t* adjusted = nullptr;
  double sx = left, sy = top;
  if (attributes && attributes->hasMatrix) {
    // A matrix that only scales alpha needs no pixel copy, as cairo_paint_with_alpha does the same
    // work. Every other matrix goes through ApplyColorMatrix.
    alpha = AlphaScaleOf(attributes->matrix);
    if (alpha < 0) {
      // The copy is made of whole pixels, so the part is widened outwards: 2.5 to 7.2 becomes 2 to
      // 8, six columns, and sx is then 0.5 within the copy. Since left and right were already
      // limited to the image, the widened part stays inside it too.
      const int x0 = static_cast<int>(std::floor(left)), y0 = static_cast<int>(std::floor(top));
      const int x1 = static_cast<int>(std::ceil(right)), y1 = static_cast<int>(std::ceil(bottom));
      adjusted = ApplyColorMatrix(source, x0, y0, x1 - x0, y1 - y0, attributes->matrix);
      if (!adjusted) return OutOfMemory;
      source = adjusted;
      sx -= x0;
      sy -= y0;
      // The matrix has already changed the alpha of the copied pixels, and -1 was only a marker,
      // so the paint must run at full strength.
      alpha = 1.0;
    }
  }
  cairo_t* cr = graphics->cr;
  cairo_save(cr);
  // At a scale of 1 and a whole destination position, nearest-pixel sampling copies the image as
  // it is, without the softening or cost of a smoothing filter.
  const bool unscaled = scaleX == 1 && scaleY == 1 && dx == std::floor(dx) && dy == std::floor(dy);
  gdi::SetSurfaceSource(cr, source, false, sx, sy, right - left, bottom - top, dx, dy, dw, dh,
                        unscaled ? CAIRO_FILTER_NEAREST : FilterFor(graphics->interpolation));
  cairo_rectangle(cr, dx, dy, dw, dh);
  // A paint covers the whole clip area, so the destination rectangle is made the clip first. The
  // save and restore around it keep this clip from affecting later calls.
  cairo_clip(cr);
  cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
  cairo_restore(cr);
  // cairo_restore has already dropped the context's hold on the adjusted copy as its source, and
  // this releases the local reference.
  if (adjusted) cairo_surface_destroy(adjusted);
  return Ok;
}

GpStatus WINAPI GdipDrawImageRectI(GpGraphics* graphics, GpImage* imageHandle, INT x, INT y, INT width, INT height) {
  Image* image = As<Image>(imageHandle);
  // The image is resolved here only because its size is needed for the source rectangle; the call
  // below checks the graphics handle and the sizes.
  if (!image) return InvalidParameter;
  return GdipDrawImageRectRect(graphics, imageHandle, x, y, width, height, 0, 0, image->width, image->height,
                               UnitPixel, nullptr, nullptr, nullptr);
}

GpStatus WINAPI GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
  // Only negative sizes are refused. A zero size passes through as an empty path and fills
  // nothing.
  if (width < 0 || height < 0) return InvalidParameter;
  return Fill(graphics, brush, [&](cairo_t* cr) { cairo_rectangle(cr, x, y, width, height); });
}

GpStatus WINAPI GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height) {
  return GdipFillRectangle(graphics, brush, x, y, width, height);
}

GpStatus WINAPI GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  return Stroke(graphics, pen, [&](cairo_t* cr) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
  });
}

GpStatus WINAPI GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2) {
  return GdipDrawLine(graphics, pen, x1, y1, x2, y2);
}

GpStatus WINAPI GdipDrawBezierI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2, INT x3, INT y3,
                                INT x4, INT y4) {
  return Stroke(graphics, pen, [&](cairo_t* cr) {
    cairo_move_to(cr, x1, y1);
    cairo_curve_to(cr, x2, y2, x3, y3, x4, y4);
  });
}

GpStatus WINAPI GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
  if (width < 0 || height < 0) return InvalidParameter;
  return Stroke(graphics, pen, [&](cairo_t* cr) { cairo_rectangle(cr, x, y, width, height); });
}

GpStatus WINAPI GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height) {
  return GdipDrawRectangle(graphics, pen, x, y, width, height);
}

GpStatus WINAPI GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height) {
  if (width < 0 || height < 0) return InvalidParameter;
  // Besides having nothing to draw, a zero size would give TraceEllipse a scale that cannot be
  // inverted. This return comes before the handles are checked, so a flat ellipse answers Ok
  // whatever they are.
  if (width == 0 || height == 0) return Ok;
  return Stroke(graphics, pen, [&](cairo_t* cr) { TraceEllipse(cr, x, y, width, height); });
}

GpStatus WINAPI GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height,
                            REAL startAngle, REAL sweepAngle) {
  if (width <= 0 || height <= 0) return InvalidParameter;
  // A full turn or more is traced as a closed ellipse, so the outline joins up without line caps
  // at the start angle.
  if (std::fabs(sweepAngle) >= 360) {
    return Stroke(graphics, pen, [&](cairo_t* cr) { TraceEllipse(cr, x, y, width, height); });
  }
  return Stroke(graphics, pen, [&](cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, x + width / 2.0, y + height / 2.0);
    cairo_scale(cr, width / 2.0, height / 2.0);
    cairo_new_sub_path(cr);
    // Angles are in degrees from the positive x axis and grow clockwise on screen, because y
    // points down; cairo uses the same direction, so only the conversion to radians is needed.
    const double from = startAngle * M_PI / 180, to = (startAngle + sweepAngle) * M_PI / 180;
    // cairo_arc raises its end angle by full turns until it is past the start. A sweep from 0 to
    // -90 degrees would thus be drawn as the other 270 degrees, so negative sweeps need
    // cairo_arc_negative.
    if (sweepAngle >= 0) {
      cairo_arc(cr, 0, 0, 1, from, to);
    } else {
      cairo_arc_negative(cr, 0, 0, 1, from, to);
    }
    // Undoes the ellipse scaling before Stroke applies the pen, which keeps the line equally thick
    // all round.
    cairo_restore(cr);
  });
}

GpStatus WINAPI GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height) {
  if (width < 0 || height < 0) return InvalidParameter;
  if (width == 0 || height == 0) return Ok;
  return Fill(graphics, brush, [&](cairo_t* cr) { TraceEllipse(cr, x, y, width, height); });
}

GpStatus WINAPI GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* pathHandle) {
  Path* path = As<Path>(pathHandle);
  // Checked before Stroke, because the lambda uses the path without a further test.
  if (!path) return InvalidParameter;
  return Stroke(graphics, pen, [&](cairo_t* cr) { TracePath(cr, path); });
}

GpStatus WINAPI GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* pathHandle) {
  Path* path = As<Path>(pathHandle);
  if (!path) return InvalidParameter;
  return Fill(graphics, brush, [&](cairo_t* cr) {
    TracePath(cr, path);
    // The rule only has to be in place before Fill calls cairo_fill, so it may follow the tracing.
    // Under even-odd, a shape inside another becomes a hole; under winding, it does so only if it
    // runs in the opposite direction.
    cairo_set_fill_rule(cr, path->fillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  });
}

}  // namespace DllExports
}  // namespace Gdiplus
