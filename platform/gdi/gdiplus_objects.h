// The objects behind the GDI+ flat API of the stand-in. Each object handed out is one of the
// records below, cast to the opaque GDI+ type; a tag at its start tells the kinds apart, so an
// object of the wrong kind is refused with InvalidParameter.
//
// Geometry follows GDI+: a pixel's centre lies at integer coordinates, so a one-pixel pen on
// y = 5 covers exactly row 5; fills, images and text use cairo's pixel grid directly, so an
// unscaled image or a rectangle at integer coordinates covers whole pixels.
#pragma once

#include <cairo.h>
#include <gdiplus.h>
#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi_objects.h"

namespace platform::gdiplus {

using namespace Gdiplus;

enum class Tag : uint32_t {
  Graphics = 0x47524150,
  Brush = 0x42525553,
  Pen = 0x50454e20,
  Path = 0x50415448,
  Matrix = 0x4d415458,
  Image = 0x494d4147,
  Attributes = 0x41545452,
  Font = 0x464f4e54,
  Family = 0x46414d49,
  Format = 0x464f524d,
};

struct Object {
  explicit Object(Tag tag) : tag(tag) {}
  Tag tag;
};

template <class T, class Handle>
T* As(Handle* handle) {
  auto* object = reinterpret_cast<T*>(const_cast<std::remove_const_t<Handle>*>(handle));
  return object && object->tag == T::kTag ? object : nullptr;
}

template <class Handle, class T>
Handle* HandleOf(T* object) {
  return reinterpret_cast<Handle*>(object);
}

bool Started();

// The flat API's delete calls: an object of the kind is untagged and freed.
template <class T, class Handle>
GpStatus DeleteAs(Handle* handle) {
  T* object = As<T>(handle);
  if (!object) return InvalidParameter;
  object->tag = Tag{0};
  delete object;
  return Ok;
}

// The flat API's clone calls for objects that copy member by member.
template <class T, class Handle>
GpStatus CloneAs(Handle* handle, Handle** result) {
  T* object = As<T>(handle);
  if (!object || !result) return InvalidParameter;
  *result = HandleOf<Handle>(new T(*object));
  return Ok;
}

struct Graphics : Object {
  static constexpr Tag kTag = Tag::Graphics;
  Graphics() : Object(kTag) {}
  cairo_t* cr = nullptr;  // logical coordinates, clip of the DC applied
  gdi::DeviceContext* dc = nullptr;  // null for a graphics on an image or on nothing
  cairo_surface_t* surface = nullptr;  // the image surface drawn into, when not a DC's
  SmoothingMode smoothing = SmoothingModeDefault;
  InterpolationMode interpolation = InterpolationModeDefault;
  TextRenderingHint textHint = TextRenderingHintSystemDefault;
  cairo_matrix_t base;  // the device's own mapping; the world transform goes before it
};

enum class BrushKind { Solid, Texture, Gradient };

struct Brush : Object {
  static constexpr Tag kTag = Tag::Brush;
  Brush() : Object(kTag) {}
  ~Brush();
  BrushKind kind = BrushKind::Solid;
  ARGB color = 0;
  cairo_surface_t* texture = nullptr;  // owned copy of the image
  WrapMode wrap = WrapModeTile;
  RectF rect;  // gradient
  ARGB color2 = 0;
  LinearGradientMode gradientMode = LinearGradientModeHorizontal;
  std::vector<REAL> blendFactors;  // gradient: empty for a straight blend from colour to colour2
  std::vector<REAL> blendPositions;
};

struct Pen : Object {
  static constexpr Tag kTag = Tag::Pen;
  Pen() : Object(kTag) {}
  ARGB color = 0;
  REAL width = 1;
  Unit unit = UnitWorld;
  LineCap startCap = LineCapFlat;
  LineCap endCap = LineCapFlat;
  DashCap dashCap = DashCapFlat;
  LineJoin join = LineJoinMiter;
  DashStyle dash = DashStyleSolid;
  std::shared_ptr<const Brush> brush;  // strokes with this instead of the colour when set
};

struct PathOp {
  enum Type { Move, Line, Curve, Close } type;
  PointF points[3];
};

struct Path : Object {
  static constexpr Tag kTag = Tag::Path;
  Path() : Object(kTag) {}
  std::vector<PathOp> ops;
  FillMode fillMode = FillModeAlternate;
  bool figureOpen = false;  // the next point continues the current figure
};

struct Matrix : Object {
  static constexpr Tag kTag = Tag::Matrix;
  Matrix() : Object(kTag) { cairo_matrix_init_identity(&matrix); }
  cairo_matrix_t matrix;
};

struct Image : Object {
  static constexpr Tag kTag = Tag::Image;
  Image() : Object(kTag) {}
  ~Image();
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat32bppARGB;
  std::vector<cairo_surface_t*> frames;  // owned, premultiplied ARGB32, top row first
  size_t activeFrame = 0;
  bool animated = false;  // frames run in time (GIF) rather than as pages
  std::vector<ARGB> palette;
  UINT paletteFlags = 0;
  std::vector<LONG> frameDelays;  // hundredths of a second, one per frame, when animated
  int loopCount = -1;             // -1: not given
  cairo_surface_t* Active() const { return frames[activeFrame]; }
};

struct ImageAttributes : Object {
  static constexpr Tag kTag = Tag::Attributes;
  ImageAttributes() : Object(kTag) {}
  bool hasMatrix = false;
  ColorMatrix matrix = {};
};

struct FontFamily : Object {
  static constexpr Tag kTag = Tag::Family;
  FontFamily() : Object(kTag) {}
  std::wstring name;       // as asked for
  std::string pangoFamily;  // what fontconfig matched
};

struct Font : Object {
  static constexpr Tag kTag = Tag::Font;
  Font() : Object(kTag) {}
  ~Font();
  FontFamily family;
  REAL emSize = 0;
  Unit unit = UnitWorld;
  INT style = FontStyleRegular;
  PangoFontDescription* description = nullptr;  // owned
  double PixelSize() const;
};

struct StringFormat : Object {
  static constexpr Tag kTag = Tag::Format;
  StringFormat() : Object(kTag) {}
  INT flags = 0;
  StringAlignment align = StringAlignmentNear;
  StringAlignment lineAlign = StringAlignmentNear;
  StringTrimming trimming = StringTrimmingCharacter;
  bool typographic = false;  // no padding around the text
};

// A new graphics over a surface of our own (no DC); the surface is referenced.
Graphics* NewSurfaceGraphics(cairo_surface_t* surface);
// Sets the brush (colour, texture, gradient) as the source of `cr`.
void SetBrushSource(cairo_t* cr, const Brush* brush);
// Sets `cr`'s line style from the pen.
void SetPenStyle(cairo_t* cr, const Pen* pen);
// Appends the path's figures to `cr`'s current path, transformed by `matrix` when given.
void TracePath(cairo_t* cr, const Path* path, const cairo_matrix_t* matrix = nullptr);
// An unbounded scratch context for measuring, building paths and hit tests.
cairo_t* ScratchContext();
// Appends `cr`'s current path (user coordinates) to `path` as closed figures of their own.
void AppendCairoPath(Path* path, cairo_t* cr);
// A new ARGB32 image surface, zero-filled; null when the size is not allowed.
cairo_surface_t* NewImageSurface(int width, int height);

}  // namespace platform::gdiplus
