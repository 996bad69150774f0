// GDI+ as the launcher calls it: the flat API (Gdiplus::DllExports::GdipXxx, results as
// GpStatus), its object types, enumerations and records, and GdiplusStartup/GdiplusShutdown.
// The stand-in draws with cairo and pango (platform/gdi/gdiplus_*.cpp). A failed call returns
// its status and leaves its out parameters untouched.
#pragma once

#include <windows.h>
#include <objidl.h>

namespace Gdiplus {

// Single precision holds whole numbers exactly up to 16777216; 16777217 rounds back to that value.
typedef float REAL;
// Alpha is the top byte, then red, green and blue: 0x80FF0000 is red at about half opacity. A GDI
// COLORREF has red in the lowest byte, so converting means swapping red and blue and supplying an
// alpha.
typedef DWORD ARGB;
// An integer of packed fields, not an index; the PixelFormat macros at the end show how it is
// composed.
typedef INT PixelFormat;
typedef ULONG PROPID;

// Ok is zero, so a status used as a condition is true on failure. The numbers are part of the GDI+
// interface and must not be reordered.
enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20
};
// The Gp names are plain aliases, so values pass between the two spellings without a cast.
typedef Status GpStatus;

// Physical units need a resolution to become pixels: at 96 dpi, 12 points (72 to the inch) are 16
// pixels, and so are 50 document units (300 to the inch).
enum Unit {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
  UnitPoint = 3,
  UnitInch = 4,
  UnitDocument = 5,
  UnitMillimeter = 6
};
typedef Unit GpUnit;

// Supplies the first four values of SmoothingMode and InterpolationMode, whose own modes therefore
// start at 3.
enum QualityMode { QualityModeInvalid = -1, QualityModeDefault = 0, QualityModeLow = 1, QualityModeHigh = 2 };

enum SmoothingMode {
  SmoothingModeInvalid = QualityModeInvalid,
  SmoothingModeDefault = QualityModeDefault,
  SmoothingModeHighSpeed = QualityModeLow,
  SmoothingModeHighQuality = QualityModeHigh,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
  // Equal to SmoothingModeAntiAlias, so a switch cannot have a case for both names.
  SmoothingModeAntiAlias8x4 = SmoothingModeAntiAlias,
  SmoothingModeAntiAlias8x8 = 5
};

// HighQuality (2) and HighQualityBicubic (7) are separate values; code that compares modes has to
// consider both.
enum InterpolationMode {
  InterpolationModeInvalid = QualityModeInvalid,
  InterpolationModeDefault = QualityModeDefault,
  InterpolationModeLowQuality = QualityModeLow,
  InterpolationModeHighQuality = QualityModeHigh,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7
};

enum TextRenderingHint {
  TextRenderingHintSystemDefault = 0,
  TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2,
  TextRenderingHintAntiAliasGridFit = 3,
  TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5
};

// Decides what happens where figures overlap: two nested rectangles leave a hole under Alternate,
// while Winding fills the inner one too if both run in the same direction.
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };

// The five anchor caps have 0x10 in their high four bits and the four plain caps have 0, so `cap &
// 0xf0` separates them; 0x13 gives 0x10. LineCapCustom gives 0xf0.
enum LineCap {
  LineCapFlat = 0,
  LineCapSquare = 1,
  LineCapRound = 2,
  LineCapTriangle = 3,
  LineCapNoAnchor = 0x10,
  LineCapSquareAnchor = 0x11,
  LineCapRoundAnchor = 0x12,
  LineCapDiamondAnchor = 0x13,
  LineCapArrowAnchor = 0x14,
  LineCapCustom = 0xff
};
typedef LineCap GpLineCap;

// The value 1 is left out so that the numbers match LineCap, where 1 is the square cap.
enum DashCap { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
typedef DashCap GpDashCap;

enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
typedef LineJoin GpLineJoin;

// GDI+ measures dashes in pen widths, so the same style gets longer as the pen gets thicker.
enum DashStyle {
  DashStyleSolid = 0,
  DashStyleDash = 1,
  DashStyleDot = 2,
  DashStyleDashDot = 3,
  DashStyleDashDotDot = 4,
  DashStyleCustom = 5
};
typedef DashStyle GpDashStyle;

// The flips combine as bits: FlipXY (3) is FlipX (1) | FlipY (2). Clamp is a value of its own and
// does not repeat the image.
enum WrapMode {
  WrapModeTile = 0,
  WrapModeTileFlipX = 1,
  WrapModeTileFlipY = 2,
  WrapModeTileFlipXY = 3,
  WrapModeClamp = 4
};
typedef WrapMode GpWrapMode;

// Prepend applies the new operation before the existing ones, Append after them. With a matrix
// that scales by 2, translating by 10 sends x = 1 to 22 when prepended and to 12 when appended.
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

// Turns of an image: a clockwise rotation by a multiple of 90 degrees, then an optional
// horizontal flip.
enum RotateFlipType {
  // The low two bits count quarter turns and the 4 bit is the flip: 5 is 90 degrees, then a
  // horizontal flip. A vertical flip is 6, since it equals a half turn followed by a horizontal
  // flip.
  RotateNoneFlipNone = 0,
  Rotate90FlipNone = 1,
  Rotate180FlipNone = 2,
  Rotate270FlipNone = 3,
  RotateNoneFlipX = 4,
  Rotate90FlipX = 5,
  Rotate180FlipX = 6,
  Rotate270FlipX = 7
};

// The forward diagonal runs from top left to bottom right, the backward one from top right to
// bottom left.
enum LinearGradientMode {
  LinearGradientModeHorizontal = 0,
  LinearGradientModeVertical = 1,
  LinearGradientModeForwardDiagonal = 2,
  LinearGradientModeBackwardDiagonal = 3
};

// Near and Far are relative to the reading direction: for right-to-left text, Near is the right
// edge.
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

enum StringTrimming {
  StringTrimmingNone = 0,
  StringTrimmingCharacter = 1,
  StringTrimmingWord = 2,
  StringTrimmingEllipsisCharacter = 3,
  StringTrimmingEllipsisWord = 4,
  StringTrimmingEllipsisPath = 5
};

// Single bits to be combined: NoWrap | NoClip is 0x5000. Or-ing two of them gives an int in C++,
// which is what GdipCreateStringFormat and GdipSetStringFormatFlags take.
enum StringFormatFlags {
  StringFormatFlagsDirectionRightToLeft = 0x00000001,
  StringFormatFlagsDirectionVertical = 0x00000002,
  StringFormatFlagsNoFitBlackBox = 0x00000004,
  StringFormatFlagsDisplayFormatControl = 0x00000020,
  StringFormatFlagsNoFontFallback = 0x00000400,
  StringFormatFlagsMeasureTrailingSpaces = 0x00000800,
  StringFormatFlagsNoWrap = 0x00001000,
  StringFormatFlagsLineLimit = 0x00002000,
  StringFormatFlagsNoClip = 0x00004000
};

// Bits, with BoldItalic (3) being Bold | Italic. Bold with underline is 5 and has no name, so
// styles travel as INT. Regular is 0 and cannot be tested with `&`.
enum FontStyle {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8
};

enum ColorAdjustType {
  ColorAdjustTypeDefault = 0,
  ColorAdjustTypeBitmap = 1,
  ColorAdjustTypeBrush = 2,
  ColorAdjustTypePen = 3,
  ColorAdjustTypeText = 4
};

enum ColorMatrixFlags { ColorMatrixFlagsDefault = 0, ColorMatrixFlagsSkipGrays = 1, ColorMatrixFlagsAltGray = 2 };

enum PaletteFlags { PaletteFlagsHasAlpha = 0x0001, PaletteFlagsGrayScale = 0x0002, PaletteFlagsHalftone = 0x0004 };

enum DebugEventLevel { DebugEventLevelFatal = 0, DebugEventLevelWarning = 1 };

// Object types: opaque, created and deleted only through the flat API.
class GpGraphics {};
class GpBrush {};
// The base class lets a solid, texture or gradient brush go wherever a GpBrush* is taken. Going
// back down needs a cast, and with no virtual functions the language offers no check that the cast
// is right.
class GpSolidFill : public GpBrush {};
class GpTexture : public GpBrush {};
class GpLineGradient : public GpBrush {};
class GpPen {};
class GpPath {};
class GpMatrix {};
class GpImage {};
// Bitmaps use the image functions through this base; there is no separate dispose call for them,
// GdipDisposeImage takes them as they are.
class GpBitmap : public GpImage {};
class GpImageAttributes {};
class GpFont {};
class GpFontFamily {};
class GpFontCollection {};
class GpStringFormat {};

// Just two consecutive REALs, so an array of points can be passed as a pointer and a count.
class PointF {
 public:
  PointF() : X(0), Y(0) {}
  PointF(REAL x, REAL y) : X(x), Y(y) {}
  REAL X;
  REAL Y;
};

// The integer counterpart, taken by functions whose names end in I.
class Point {
 public:
  Point() : X(0), Y(0) {}
  Point(INT x, INT y) : X(x), Y(y) {}
  INT X;
  INT Y;
};

// Holds a size, not a far corner: a GDI RECT of (10, 20, 110, 70) becomes (10, 20, 100, 50).
class RectF {
 public:
  RectF() : X(0), Y(0), Width(0), Height(0) {}
  RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
  REAL X;
  REAL Y;
  REAL Width;
  REAL Height;
};

// Takes four INTs in the order x, y, width, height. Passing a RECT's right and bottom compiles but
// makes the rectangle too large unless it starts at the origin.
class Rect {
 public:
  Rect() : X(0), Y(0), Width(0), Height(0) {}
  Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
  INT X;
  INT Y;
  INT Width;
  INT Height;
};

typedef PointF GpPointF;
typedef Point GpPoint;
typedef RectF GpRectF;
typedef Rect GpRect;

// GDI+ multiplies the row (R, G, B, A, 1) by this matrix, so m[row][column] feeds input `row` into
// output `column` and row 4 holds constant offsets. Identity with m[3][3] = 0.5 halves the
// opacity. There is no constructor: a matrix declared without an initializer holds garbage.
struct ColorMatrix {
  REAL m[5][5];
};

struct ColorPalette {
  UINT Flags;
  UINT Count;
  // The first of Count entries; the rest follow in the same allocation. With 4-byte fields a
  // 16-colour palette needs 12 + 15 * 4 = 72 bytes, so sizeof(ColorPalette) is too small for it.
  ARGB Entries[1];
};

class PropertyItem {
 public:
  PROPID id;
  // Size of the value in bytes, not in elements: 40 bytes of 4-byte longs are 10 elements.
  ULONG length;
  WORD type;
  // In GDI+ this points into the buffer that was given to GdipGetPropertyItem, so it is valid only
  // as long as that buffer and must not be freed separately.
  VOID* value;
};

typedef VOID(WINAPI* DebugEventProc)(DebugEventLevel level, CHAR* message);
// In GDI+ a TRUE result stops the drawing in progress.
typedef BOOL(CALLBACK* DrawImageAbort)(VOID* data);
typedef Status(WINAPI* NotificationHookProc)(ULONG_PTR* token);
typedef VOID(WINAPI* NotificationUnhookProc)(ULONG_PTR token);

struct GdiplusStartupInput {
  UINT32 GdiplusVersion;
  DebugEventProc DebugEventCallback;
  BOOL SuppressBackgroundThread;
  BOOL SuppressExternalCodecs;

  // The defaults make `GdiplusStartupInput input;` ready to pass, with version 1 filled in.
  // Zeroing the struct afterwards would wipe the version.
  GdiplusStartupInput(DebugEventProc debugEventCallback = nullptr, BOOL suppressBackgroundThread = FALSE,
                      BOOL suppressExternalCodecs = FALSE)
      : GdiplusVersion(1),
        DebugEventCallback(debugEventCallback),
        SuppressBackgroundThread(suppressBackgroundThread),
        SuppressExternalCodecs(suppressExternalCodecs) {}
};

// GDI+ fills these hooks when the background thread is suppressed; a caller that keeps the thread
// can pass null for the output.
struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook;
  NotificationUnhookProc NotificationUnhook;
};

// The frame dimension of animated images: {6AEDBD6D-3FB5-418A-83A6-7F45229DC872}.
inline constexpr GUID FrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};

extern "C" {
// Has to succeed before other GDI+ calls are made. Keep the token, as it is what GdiplusShutdown
// takes.
Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// Delete GDI+ objects before this call, including those held by globals or by locals whose
// destructors run later.
VOID WINAPI GdiplusShutdown(ULONG_PTR token);
}

namespace DllExports {
extern "C" {

// Graphics: a graphics object on a device context draws in the DC's logical coordinates
// (its window origin) inside the DC's clip region.
GpStatus WINAPI GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
// The graphics draws into the image's own pixels, so the image has to outlive it.
GpStatus WINAPI GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
// Frees the graphics object; the DC it was created on still belongs to the caller.
GpStatus WINAPI GdipDeleteGraphics(GpGraphics* graphics);
GpStatus WINAPI GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode);
GpStatus WINAPI GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* mode);
GpStatus WINAPI GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);
GpStatus WINAPI GdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* mode);
GpStatus WINAPI GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint);
GpStatus WINAPI GdipGetTextRenderingHint(GpGraphics* graphics, TextRenderingHint* hint);
// Replaces pixels rather than blending over them, so a colour with alpha 0 makes an ARGB image
// transparent.
GpStatus WINAPI GdipGraphicsClear(GpGraphics* graphics, ARGB color);
// The world transform maps what is drawn before the DC's own coordinates apply.
GpStatus WINAPI GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
GpStatus WINAPI GdipResetWorldTransform(GpGraphics* graphics);

// Brushes.
GpStatus WINAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
GpStatus WINAPI GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color);
GpStatus WINAPI GdipCreateTexture(GpImage* image, GpWrapMode wrapMode, GpTexture** texture);
// The colours are fixed to this rectangle, not to the shape filled later: for a horizontal
// gradient over x 0 to 100, a shape starting at x 50 begins with the halfway colour.
GpStatus WINAPI GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB color1, ARGB color2,
                                            LinearGradientMode mode, GpWrapMode wrapMode,
                                            GpLineGradient** brush);
// Blend factors (0 the first colour, 1 the second) at positions from 0 to 1 along the gradient;
// the first position must be 0 and the last 1.
GpStatus WINAPI GdipSetLineBlend(GpLineGradient* brush, const REAL* blend, const REAL* positions, INT count);
// The clone comes back as a GpBrush* even when a derived brush went in, and needs its own
// GdipDeleteBrush.
GpStatus WINAPI GdipCloneBrush(GpBrush* brush, GpBrush** clone);
GpStatus WINAPI GdipDeleteBrush(GpBrush* brush);

// Pens.
GpStatus WINAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
// A pen that strokes with a copy of the brush.
GpStatus WINAPI GdipCreatePen2(GpBrush* brush, REAL width, GpUnit unit, GpPen** pen);
GpStatus WINAPI GdipClonePen(GpPen* pen, GpPen** clone);
GpStatus WINAPI GdipDeletePen(GpPen* pen);
GpStatus WINAPI GdipSetPenWidth(GpPen* pen, REAL width);
GpStatus WINAPI GdipGetPenWidth(GpPen* pen, REAL* width);
GpStatus WINAPI GdipSetPenColor(GpPen* pen, ARGB color);
GpStatus WINAPI GdipGetPenColor(GpPen* pen, ARGB* color);
GpStatus WINAPI GdipSetPenStartCap(GpPen* pen, GpLineCap cap);
GpStatus WINAPI GdipSetPenEndCap(GpPen* pen, GpLineCap cap);
// The digits are part of the function's name; callers and the definition have to spell them alike.
GpStatus WINAPI GdipSetPenDashCap197819(GpPen* pen, GpDashCap cap);
GpStatus WINAPI GdipGetPenStartCap(GpPen* pen, GpLineCap* cap);
GpStatus WINAPI GdipGetPenEndCap(GpPen* pen, GpLineCap* cap);
GpStatus WINAPI GdipGetPenDashCap197819(GpPen* pen, GpDashCap* cap);
GpStatus WINAPI GdipSetPenLineJoin(GpPen* pen, GpLineJoin join);
GpStatus WINAPI GdipGetPenLineJoin(GpPen* pen, GpLineJoin* join);
GpStatus WINAPI GdipSetPenDashStyle(GpPen* pen, GpDashStyle style);
GpStatus WINAPI GdipGetPenDashStyle(GpPen* pen, GpDashStyle* style);

// Paths.
GpStatus WINAPI GdipCreatePath(FillMode fillMode, GpPath** path);
GpStatus WINAPI GdipClonePath(GpPath* path, GpPath** clone);
GpStatus WINAPI GdipDeletePath(GpPath* path);
GpStatus WINAPI GdipResetPath(GpPath* path);
GpStatus WINAPI GdipSetPathFillMode(GpPath* path, FillMode fillMode);
GpStatus WINAPI GdipGetPathFillMode(GpPath* path, FillMode* fillMode);
GpStatus WINAPI GdipGetPointCount(GpPath* path, INT* count);
// Starts a new figure and leaves the previous one open, so the next segment is not joined to it.
GpStatus WINAPI GdipStartPathFigure(GpPath* path);
// Joins the figure's last point to its first; what is added next begins a new figure.
GpStatus WINAPI GdipClosePathFigure(GpPath* path);
// Within an open figure, a gap between segments is bridged by a line: adding (0,0)-(10,0) and then
// (10,10)-(0,10) also produces (10,0)-(10,10).
GpStatus WINAPI GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2);
GpStatus WINAPI GdipAddPathLineI(GpPath* path, INT x1, INT y1, INT x2, INT y2);
// The count is of points, not lines: 4 points make 3 connected lines.
GpStatus WINAPI GdipAddPathLine2I(GpPath* path, const GpPoint* points, INT count);
// The curve runs from the first point to the fourth; the second and third only pull on it.
GpStatus WINAPI GdipAddPathBezierI(GpPath* path, INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4, INT y4);
// The curve passes through the given points, unlike a Bezier's control points.
GpStatus WINAPI GdipAddPathCurveI(GpPath* path, const GpPoint* points, INT count);
GpStatus WINAPI GdipAddPathRectangleI(GpPath* path, INT x, INT y, INT width, INT height);
GpStatus WINAPI GdipAddPathEllipseI(GpPath* path, INT x, INT y, INT width, INT height);
// The rectangle bounds the whole ellipse the arc is cut from, not the arc itself.
GpStatus WINAPI GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                               REAL sweepAngle);
GpStatus WINAPI GdipAddPathArcI(GpPath* path, INT x, INT y, INT width, INT height, REAL startAngle,
                                REAL sweepAngle);
// Unlike an arc, a pie includes the two lines to the ellipse's centre and is a closed figure.
GpStatus WINAPI GdipAddPathPieI(GpPath* path, INT x, INT y, INT width, INT height, REAL startAngle,
                                REAL sweepAngle);
GpStatus WINAPI GdipAddPathPolygonI(GpPath* path, const GpPoint* points, INT count);
// Takes a family, a style and an em size instead of a GpFont, since the text becomes outlines. In
// GDI+ a length of -1 means the text ends at its terminating null.
GpStatus WINAPI GdipAddPathString(GpPath* path, const WCHAR* text, INT length, const GpFontFamily* family,
                                  INT style, REAL emSize, const RectF* layoutRect, const GpStringFormat* format);
// In GDI+ the matrix and pen may be null; a pen enlarges the bounds to allow for its stroke.
GpStatus WINAPI GdipGetPathWorldBoundsI(GpPath* path, GpRect* bounds, const GpMatrix* matrix, const GpPen* pen);
GpStatus WINAPI GdipIsVisiblePathPointI(GpPath* path, INT x, INT y, GpGraphics* graphics, BOOL* result);
// Tests the stroke instead of the interior: with a pen 6 wide on a horizontal line at y 10, y 12
// is a hit and y 14 is not.
GpStatus WINAPI GdipIsOutlineVisiblePathPointI(GpPath* path, INT x, INT y, GpPen* pen, GpGraphics* graphics,
                                               BOOL* result);
// Rewrites the path's own points, so repeated calls add up; clone the path first to keep the
// untransformed shape.
GpStatus WINAPI GdipTransformPath(GpPath* path, GpMatrix* matrix);

// Matrices.
GpStatus WINAPI GdipCreateMatrix(GpMatrix** matrix);
// Maps x to m11 * x + m21 * y + dx and y to m12 * x + m22 * y + dy. The elements (0, 1, -1, 0, 0,
// 0) send (1, 0) to (0, 1), a clockwise quarter turn where y points down.
GpStatus WINAPI GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** matrix);
GpStatus WINAPI GdipCloneMatrix(GpMatrix* matrix, GpMatrix** clone);
GpStatus WINAPI GdipDeleteMatrix(GpMatrix* matrix);
GpStatus WINAPI GdipTranslateMatrix(GpMatrix* matrix, REAL offsetX, REAL offsetY, MatrixOrder order);
GpStatus WINAPI GdipScaleMatrix(GpMatrix* matrix, REAL scaleX, REAL scaleY, MatrixOrder order);
GpStatus WINAPI GdipRotateMatrix(GpMatrix* matrix, REAL angle, MatrixOrder order);
// Writes six values in the argument order of GdipCreateMatrix2; the array must have room for them.
GpStatus WINAPI GdipGetMatrixElements(const GpMatrix* matrix, REAL* elements);
// Overwrites the points with their transformed values.
GpStatus WINAPI GdipTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count);

// Image attributes.
GpStatus WINAPI GdipCreateImageAttributes(GpImageAttributes** attributes);
GpStatus WINAPI GdipDisposeImageAttributes(GpImageAttributes* attributes);
GpStatus WINAPI GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType type,
                                                  BOOL enable, const ColorMatrix* colorMatrix,
                                                  const ColorMatrix* grayMatrix, ColorMatrixFlags flags);

// Drawing and filling.
GpStatus WINAPI GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL destX, REAL destY,
                                      REAL destWidth, REAL destHeight, REAL sourceX, REAL sourceY,
                                      REAL sourceWidth, REAL sourceHeight, GpUnit sourceUnit,
                                      const GpImageAttributes* attributes, DrawImageAbort callback,
                                      VOID* callbackData);
// Scales the whole image into the rectangle; showing a part of it takes GdipDrawImageRectRect.
GpStatus WINAPI GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height);
GpStatus WINAPI GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus WINAPI GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
GpStatus WINAPI GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
GpStatus WINAPI GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2);
GpStatus WINAPI GdipDrawBezierI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2, INT x3, INT y3,
                                INT x4, INT y4);
GpStatus WINAPI GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
// The stroke lies on the edge, so with a pen 1 wide a width of 10 touches 11 pixel columns, where
// filling the same rectangle covers 10.
GpStatus WINAPI GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height);
GpStatus WINAPI GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height);
// Angles in degrees, clockwise from the x axis; a sweep of 360 or more is the whole ellipse.
GpStatus WINAPI GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height,
                            REAL startAngle, REAL sweepAngle);
GpStatus WINAPI GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
GpStatus WINAPI GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);
GpStatus WINAPI GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);

// String formats.
GpStatus WINAPI GdipCreateStringFormat(INT flags, LANGID language, GpStringFormat** format);
GpStatus WINAPI GdipStringFormatGetGenericDefault(GpStringFormat** format);
// The typographic format leaves out the extra space GDI+ puts around text by default, so widths
// measured with one format do not fit text drawn with the other.
GpStatus WINAPI GdipStringFormatGetGenericTypographic(GpStringFormat** format);
GpStatus WINAPI GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone);
GpStatus WINAPI GdipDeleteStringFormat(GpStringFormat* format);
GpStatus WINAPI GdipSetStringFormatFlags(GpStringFormat* format, INT flags);
GpStatus WINAPI GdipGetStringFormatFlags(const GpStringFormat* format, INT* flags);
// Places text along the reading direction; GdipSetStringFormatLineAlign places the lines across
// it.
GpStatus WINAPI GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
GpStatus WINAPI GdipGetStringFormatAlign(const GpStringFormat* format, StringAlignment* align);
GpStatus WINAPI GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
GpStatus WINAPI GdipGetStringFormatLineAlign(const GpStringFormat* format, StringAlignment* align);
GpStatus WINAPI GdipSetStringFormatTrimming(GpStringFormat* format, StringTrimming trimming);
GpStatus WINAPI GdipGetStringFormatTrimming(const GpStringFormat* format, StringTrimming* trimming);

// Text: a layout rectangle with a width or height of 0 places no limit on that axis.
GpStatus WINAPI GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                               const RectF* layoutRect, const GpStringFormat* format, const GpBrush* brush);
GpStatus WINAPI GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                  const RectF* layoutRect, const GpStringFormat* format, RectF* boundingBox,
                                  INT* codepointsFitted, INT* linesFilled);

// Fonts and families. A family that no installed font carries is FontFamilyNotFound.
GpStatus WINAPI GdipCreateFontFromLogfontW(HDC dc, const LOGFONTW* logfont, GpFont** font);
// The unit is an INT here while GdipGetFontUnit gives back a Unit: an enum converts to INT by
// itself, the other way needs a cast. The em size counts in this unit.
GpStatus WINAPI GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, INT unit, GpFont** font);
GpStatus WINAPI GdipCloneFont(GpFont* font, GpFont** clone);
GpStatus WINAPI GdipDeleteFont(GpFont* font);
// Hands out a family object of its own, which the caller deletes apart from the font.
GpStatus WINAPI GdipGetFamily(GpFont* font, GpFontFamily** family);
GpStatus WINAPI GdipGetFontSize(GpFont* font, REAL* size);
GpStatus WINAPI GdipGetFontStyle(GpFont* font, INT* style);
GpStatus WINAPI GdipGetFontUnit(GpFont* font, Unit* unit);
GpStatus WINAPI GdipGetLogFontW(GpFont* font, GpGraphics* graphics, LOGFONTW* logfont);
// In GDI+ a null collection means the installed fonts.
GpStatus WINAPI GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection,
                                             GpFontFamily** family);
GpStatus WINAPI GdipCloneFontFamily(GpFontFamily* family, GpFontFamily** clone);
GpStatus WINAPI GdipDeleteFontFamily(GpFontFamily* family);
// The array bound is not enforced, as the parameter is really a pointer; the caller must supply
// room for LF_FACESIZE characters, the terminator included.
GpStatus WINAPI GdipGetFamilyName(const GpFontFamily* family, WCHAR name[LF_FACESIZE], LANGID language);
GpStatus WINAPI GdipGetGenericFontFamilySansSerif(GpFontFamily** family);

// Images and bitmaps.
GpStatus WINAPI GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap);
GpStatus WINAPI GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap);
GpStatus WINAPI GdipCreateBitmapFromHBITMAP(HBITMAP hbitmap, HPALETTE palette, GpBitmap** bitmap);
// With a non-null scan0, GDI+ works directly in the caller's memory, which has to outlive the
// bitmap. The stride is in bytes and a multiple of 4: five 24-bit pixels take 15 bytes, so the
// stride is 16.
GpStatus WINAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                          GpBitmap** bitmap);
// The caller owns the resulting HBITMAP and frees it with DeleteObject; GdipDisposeImage on the
// source does not.
GpStatus WINAPI GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbitmap, ARGB background);
GpStatus WINAPI GdipCloneImage(GpImage* image, GpImage** clone);
// Turns every frame of the image; width and height swap for a quarter turn.
GpStatus WINAPI GdipImageRotateFlip(GpImage* image, RotateFlipType type);
GpStatus WINAPI GdipDisposeImage(GpImage* image);
GpStatus WINAPI GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus WINAPI GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus WINAPI GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
// Gives the byte size to allocate and then pass to GdipGetImagePalette, because the palette's
// length varies.
GpStatus WINAPI GdipGetImagePaletteSize(GpImage* image, INT* size);
GpStatus WINAPI GdipGetImagePalette(GpImage* image, ColorPalette* palette, INT size);
GpStatus WINAPI GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count);
GpStatus WINAPI GdipImageGetFrameDimensionsList(GpImage* image, GUID* dimensions, UINT count);
// Frames are counted per dimension, FrameDimensionTime for animations. Indexes start at 0, so a
// count of 12 allows 0 to 11 in GdipImageSelectActiveFrame.
GpStatus WINAPI GdipImageGetFrameCount(GpImage* image, const GUID* dimension, UINT* count);
GpStatus WINAPI GdipImageSelectActiveFrame(GpImage* image, const GUID* dimension, UINT index);
// The size covers the PropertyItem together with its value data; allocate that much and pass the
// same size to GdipGetPropertyItem.
GpStatus WINAPI GdipGetPropertyItemSize(GpImage* image, PROPID id, UINT* size);
GpStatus WINAPI GdipGetPropertyItem(GpImage* image, PROPID id, UINT size, PropertyItem* item);
GpStatus WINAPI GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color);
GpStatus WINAPI GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color);

}  // extern "C"
}  // namespace DllExports

}  // namespace Gdiplus

// Pixel formats.
#define PixelFormatIndexed 0x00010000
#define PixelFormatGDI 0x00020000
#define PixelFormatAlpha 0x00040000
#define PixelFormatPAlpha 0x00080000
#define PixelFormatCanonical 0x00200000
#define PixelFormatUndefined 0
// The low byte numbers the format, the next holds the bits per pixel and the flags sit above: this
// is 0x30101. `(format >> 8) & 0xff` gives the depth back.
#define PixelFormat1bppIndexed (1 | (1 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat4bppIndexed (2 | (4 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat8bppIndexed (3 | (8 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat24bppRGB (8 | (24 << 8) | PixelFormatGDI)
// 32 bits per pixel without the alpha flag: the fourth byte is padding and must not be read as
// opacity.
#define PixelFormat32bppRGB (9 | (32 << 8) | PixelFormatGDI)
// Colours are stored independently of alpha, so half-transparent white is 0x80FFFFFF.
#define PixelFormat32bppARGB (10 | (32 << 8) | PixelFormatAlpha | PixelFormatGDI | PixelFormatCanonical)
// Colours are stored already multiplied by alpha, so half-transparent white is 0x80808080. Reading
// these pixels as plain ARGB makes translucent areas too dark.
#define PixelFormat32bppPARGB (11 | (32 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatGDI)

// Image properties.
#define PropertyTagTypeByte 1
#define PropertyTagTypeShort 3
#define PropertyTagTypeLong 4
// An array of longs, one per frame, in hundredths of a second: 10 means 100 milliseconds.
#define PropertyTagFrameDelay 0x5100
// A short; 0 means the animation repeats without end.
#define PropertyTagLoopCount 0x5101
