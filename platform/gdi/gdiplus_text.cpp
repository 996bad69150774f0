// GDI+ fonts, font families, string formats and text on pango (HarfBuzz shaping, bidi).
// Lines are laid out by pango with automatic paragraph direction off: a paragraph reads left to
// right, Near left and Far right, for Arabic as for Latin text, unless the format has
// StringFormatFlagsDirectionRightToLeft, which makes it read right to left with Near at the
// right, as GDI+ does. Placement, alignment, line limits, trimming and clipping follow the
// string format as GDI+ does.
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "platform/gdi/gdiplus_objects.h"
#include "platform/gdi/pango_context.h"
#include "platform/kernel/text.h"
#include "platform/user/drawn_texts.h"

namespace platform::gdiplus {
namespace {

// Stands in for the em size when a LOGFONT has lfHeight 0, which asks for a default size.
constexpr double kDefaultEmPixels = 12;

// There is one shared context per base direction. LayOut turns pango's automatic direction off, so
// the paragraph direction comes from the context and has to be chosen here, before the layout is
// created.
PangoContext* SharedContext(bool rightToLeft) {
  return gdi::SharedPangoContext(rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
}

// Puts the font options for a hint on a shared context. The context outlives the call, so the last
// applied hint is remembered on the object itself, and text drawn in turn with two hints switches
// the options each time.
void ApplyHint(PangoContext* context, TextRenderingHint hint) {
  // Changing the options drops pango's caches for the context: only a new hint changes them.
  static const char* const kAppliedHint = "corvanth-applied-hint";
  // The 1 added keeps hint 0 apart from the null that g_object_get_data returns for a context that
  // has had no hint yet. Without it, hint 0 on a new context would look already applied.
  gpointer applied = GINT_TO_POINTER(hint + 1);
  if (g_object_get_data(G_OBJECT(context), kAppliedHint) == applied) return;
  g_object_set_data(G_OBJECT(context), kAppliedHint, applied);
  cairo_font_options_t* options = cairo_font_options_create();
  switch (hint) {
    case TextRenderingHintSingleBitPerPixel:
    case TextRenderingHintSingleBitPerPixelGridFit:
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
      cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
      break;
    // Metric hinting goes off together with outline hinting, so that advances are not rounded to
    // whole pixels and text keeps its proportions at any size.
    case TextRenderingHintAntiAlias:
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
      cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
      cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
      break;
    // The remaining hints, ClearType among them, share gray antialiasing with slight hinting; no
    // subpixel colour is asked for.
    default:
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
      cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
      break;
  }
  // Pango keeps its own copy of the options, so they can be destroyed right after this.
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
}

// Builds a description that the caller must free. The size is absolute, in pixels times
// PANGO_SCALE (1024), so pango applies no resolution of its own: 16 pixels become 16384. Sizes
// under one pixel are raised to one.
PangoFontDescription* Describe(const std::string& family, double pixels, INT style) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, family.c_str());
  pango_font_description_set_absolute_size(description, std::max(1.0, pixels) * PANGO_SCALE);
  pango_font_description_set_weight(description, style & FontStyleBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description, style & FontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

// Common end of the calls that create or clone a font. The face the caller asked for and the pango
// family that draws it are kept apart, so that later queries report the asked name.
GpStatus NewFont(const std::wstring& face, const std::string& family, REAL emSize, Unit unit, INT style,
                 GpFont** result) {
  auto* font = new Font;
  font->family.name = face;
  font->family.pangoFamily = family;
  font->emSize = emSize;
  font->unit = unit;
  font->style = style;
  // Has to come after emSize and unit are set, because PixelSize reads both.
  font->description = Describe(family, font->PixelSize(), style);
  *result = HandleOf<GpFont>(font);
  return Ok;
}

struct LaidLine {
  // Borrowed without a reference, so it is valid just as long as the TextBlock that holds the
  // layout.
  PangoLayoutLine* line;  // owned by the layout
  double x;               // where the line's origin goes
  double baseline;
  double width;
  double height;
};

// Text laid out in a layout rectangle as the format asks.
struct TextBlock {
  // Holds the one reference that LayOut gets from pango_layout_new. The block must stay alive
  // until its lines have been drawn or turned into a path, since they point into this layout.
  PangoLayout* layout = nullptr;
  std::vector<LaidLine> lines;  // the lines that are shown
  RectF box;
  INT codepointsFitted = 0;
  ~TextBlock() {
    if (layout) g_object_unref(layout);
  }
};

// A negative length means the text ends at its null character; otherwise exactly length units are
// converted and no terminator is needed.
std::string Utf8Of(const WCHAR* text, INT length) {
  const size_t count = length < 0 ? std::wcslen(text) : static_cast<size_t>(length);
  return Utf8FromWide(std::wstring_view(text, count));
}

// Shapes the text, keeps the lines that the height allows, then moves them from layout coordinates
// to the caller's. Drawing, measuring and path building share it, so that they agree on line
// breaks and positions. The block must be fresh and the text not empty; a null format means no
// flags, Near on both axes and character trimming.
void LayOut(TextBlock& block, TextRenderingHint hint, const std::string& utf8, const Font* font, const RectF& rect,
            const StringFormat* format) {
  const INT flags = format ? format->flags : 0;
  const StringAlignment align = format ? format->align : StringAlignmentNear;
  const StringAlignment lineAlign = format ? format->lineAlign : StringAlignmentNear;
  const StringTrimming trimming = format ? format->trimming : StringTrimmingCharacter;
  // A format that is not typographic leaves a sixth of an em free at each side. A 12 point font is
  // 16 pixels, so the padding is about 2.67 and a rectangle 100 wide leaves about 94.67 for text.
  const double padding = format && format->typographic ? 0.0 : font->PixelSize() / 6;
  const double left = rect.X + padding;
  // A width or height of 0 or less means no limit on that axis. A rectangle narrower than its two
  // paddings also ends up with width 0, which turns wrapping and ellipsis off below.
  const double width = rect.Width > 0 ? std::max(0.0, rect.Width - 2 * padding) : 0.0;
  const double height = rect.Height > 0 ? rect.Height : 0.0;
  const bool wrap = !(flags & StringFormatFlagsNoWrap) && width > 0;
  const bool ellipsis = trimming == StringTrimmingEllipsisCharacter || trimming == StringTrimmingEllipsisWord ||
                        trimming == StringTrimmingEllipsisPath;
  const bool rightToLeft = flags & StringFormatFlagsDirectionRightToLeft;

  PangoContext* context = SharedContext(rightToLeft);
  ApplyHint(context, hint);
  PangoLayout* layout = pango_layout_new(context);
  block.layout = layout;
  pango_layout_set_auto_dir(layout, FALSE);
  pango_layout_set_font_description(layout, font->description);
  // New attributes cover the whole text by default, so no range is set. The list takes over each
  // attribute and the layout takes its own reference to the list, which is why just the list is
  // released here.
  if (font->style & (FontStyleUnderline | FontStyleStrikeout)) {
    PangoAttrList* attributes = pango_attr_list_new();
    if (font->style & FontStyleUnderline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font->style & FontStyleStrikeout) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  if (wrap) {
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    // Breaks between words where it can, and inside a word that is wider than the line by itself.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  // An ellipsis needs an edge to stop at: the width for unwrapped text, and also the height for
  // wrapped text. Wrapped text without a height limit can go on downwards, so nothing is trimmed.
  if (ellipsis && width > 0 && (!wrap || height > 0)) {
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    // Path trimming cuts the middle, so that the start and the end of a path stay readable. Word
    // and character trimming are treated alike and cut the end.
    pango_layout_set_ellipsize(layout, trimming == StringTrimmingEllipsisPath ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
    // Without wrapping every line is one line; with it, the last line that fits ends in "…".
    pango_layout_set_height(layout, wrap ? static_cast<int>(height * PANGO_SCALE) : -1);
  }

  // The lines and their extents; lines below the layout rectangle are dropped when the
  // format limits lines to whole ones, or when they start below it.
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  // Bottom of the last line kept, in pixels from the top of the layout. It serves as the text
  // height for vertical alignment and for the box.
  double total = 0;
  int lastIndex = 0;
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    const double top = static_cast<double>(logical.y) / PANGO_SCALE;
    const double lineHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    if (height > 0) {
      const bool lineLimit = flags & StringFormatFlagsLineLimit;
      if (lineLimit ? top + lineHeight > height + 0.01 : top >= height) break;
    }
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    LaidLine laid;
    laid.line = line;
    laid.width = static_cast<double>(logical.width) / PANGO_SCALE;
    laid.height = lineHeight;
    laid.baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
    // Cancels the offset of the line's logical rectangle, so that adding lineLeft below puts its
    // left edge exactly there.
    laid.x = -static_cast<double>(logical.x) / PANGO_SCALE;
    block.lines.push_back(laid);
    total = top + lineHeight;
    // A byte offset into the UTF-8 text, just past this line and without its paragraph break: for
    // "ab", a newline and "cd" it is 2 after the first line and 5 after the second.
    lastIndex = line->start_index + line->length;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);

  // Near is the edge where reading starts: the right one for right-to-left text.
  const double nearFactor = rightToLeft ? 1.0 : 0.0;
  // The share of the free width that goes to the left of a line. Near and Far swap for
  // right-to-left text, while Center stays at 0.5.
  const double alignFactor = align == StringAlignmentCenter ? 0.5 : align == StringAlignmentFar ? 1.0 - nearFactor : nearFactor;
  const double lineFactor = lineAlign == StringAlignmentCenter ? 0.5 : lineAlign == StringAlignmentFar ? 1.0 : 0.0;
  // With height 50 and text 28 high, centring moves the text down by 11. With no height, the
  // difference is -28 and centring moves it up by 14, so that it is centred on rect.Y.
  const double offsetY = rect.Y + (height - total) * lineFactor;
  double boxLeft = 0, boxRight = 0;
  for (size_t i = 0; i < block.lines.size(); ++i) {
    LaidLine& line = block.lines[i];
    const double lineLeft = left + (width - line.width) * alignFactor;
    line.x += lineLeft;
    line.baseline += offsetY;
    // The first line sets both edges; starting from 0 would stretch the box to the origin.
    boxLeft = i == 0 ? lineLeft : std::min(boxLeft, lineLeft);
    boxRight = i == 0 ? lineLeft + line.width : std::max(boxRight, lineLeft + line.width);
  }
  // Happens when the line limit leaves no room even for the first line. The box is then empty but
  // still has a defined position.
  if (block.lines.empty()) boxLeft = boxRight = left;
  block.box = RectF(static_cast<REAL>(boxLeft), static_cast<REAL>(offsetY), static_cast<REAL>(boxRight - boxLeft),
                    static_cast<REAL>(total));
  // Turns the byte offset into a count of characters, so "é" counts once although it takes two
  // bytes. It stays 0 when no line was kept.
  block.codepointsFitted = static_cast<INT>(g_utf8_strlen(utf8.data(), std::min<int>(lastIndex, utf8.size())));
}

// The argument checks that drawing and measuring have in common. A length of -1 is allowed and
// marks null-terminated text; lower values are refused.
GpStatus CheckText(const WCHAR* text, INT length, const Font* font, const RectF* rect) {
  return text && font && rect && length >= -1 ? Ok : InvalidParameter;
}

}  // namespace

// The font owns its description, so two fonts must not share one; GdipCloneFont builds a new one
// for this reason.
Font::~Font() {
  if (description) pango_font_description_free(description);
}

// Converts the em size to pixels at a fixed 96 per inch: 12 points give 16, 300 document units
// give 96 and 25.4 millimetres give 96. World and pixel units pass through unchanged.
double Font::PixelSize() const {
  switch (unit) {
    case UnitPoint:
      return emSize * 96.0 / 72.0;
    case UnitInch:
      return emSize * 96.0;
    case UnitDocument:
      return emSize * 96.0 / 300.0;
    case UnitMillimeter:
      return emSize * 96.0 / 25.4;
    default:
      return emSize;
  }
}

}  // namespace platform::gdiplus

using namespace platform::gdiplus;
namespace gdi = platform::gdi;

namespace Gdiplus::DllExports {

GpStatus WINAPI GdipCreateFontFromLogfontW(HDC dc, const LOGFONTW* logfont, GpFont** result) {
  if (!logfont || !result) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  // A null DC is accepted; one that is given must be known.
  if (dc && !gdi::FindDC(dc)) return InvalidParameter;
  // The face name may fill the array without a terminator, so the search for its end stops at
  // LF_FACESIZE.
  std::wstring face(logfont->lfFaceName, wcsnlen(logfont->lfFaceName, LF_FACESIZE));
  const std::string family = gdi::ResolveFontFamily(face);
  if (family.empty()) return NotTrueTypeFont;  // what GDI+ answers for a face it cannot use
  INT style = FontStyleRegular;
  // Fonts here are either regular or bold, so the weight is split at 600: 500 becomes regular and
  // 600 bold.
  if (logfont->lfWeight >= 600) style |= FontStyleBold;
  if (logfont->lfItalic) style |= FontStyleItalic;
  if (logfont->lfUnderline) style |= FontStyleUnderline;
  if (logfont->lfStrikeOut) style |= FontStyleStrikeout;
  // A height of -16 gives an em of 16 world units, which PixelSize takes as 16 pixels.
  const REAL em = logfont->lfHeight == 0 ? static_cast<REAL>(kDefaultEmPixels) : std::abs(static_cast<REAL>(logfont->lfHeight));
  return NewFont(face, family, em, UnitWorld, style, result);
}

GpStatus WINAPI GdipCreateFont(const GpFontFamily* familyHandle, REAL emSize, INT style, INT unit, GpFont** result) {
  const FontFamily* family = As<FontFamily>(familyHandle);
  // Written as !(emSize > 0) so that NaN is refused along with 0 and negative sizes. The unit is
  // range-checked before it is cast to the enum.
  if (!family || !result || !(emSize > 0) || unit < UnitWorld || unit > UnitMillimeter || unit == UnitDisplay) {
    return InvalidParameter;
  }
  if (!Started()) return GdiplusNotInitialized;
  return NewFont(family->name, family->pangoFamily, emSize, static_cast<Unit>(unit), style, result);
}

// Goes through NewFont instead of copying the Font, because a plain copy would hold the same
// description pointer and both destructors would free it.
GpStatus WINAPI GdipCloneFont(GpFont* handle, GpFont** result) {
  Font* font = As<Font>(handle);
  if (!font || !result) return InvalidParameter;
  return NewFont(font->family.name, font->family.pangoFamily, font->emSize, font->unit, font->style, result);
}

GpStatus WINAPI GdipDeleteFont(GpFont* handle) { return DeleteAs<Font>(handle); }

// The caller gets a copy of the family under a new handle, to be released with
// GdipDeleteFontFamily; it stays valid after the font is deleted.
GpStatus WINAPI GdipGetFamily(GpFont* handle, GpFontFamily** result) {
  Font* font = As<Font>(handle);
  if (!font || !result) return InvalidParameter;
  *result = HandleOf<GpFontFamily>(new FontFamily(font->family));
  return Ok;
}

// The size is in the font's own unit, to be read together with GdipGetFontUnit: a 12 point font
// answers 12, not 16.
GpStatus WINAPI GdipGetFontSize(GpFont* handle, REAL* size) {
  Font* font = As<Font>(handle);
  if (!font || !size) return InvalidParameter;
  *size = font->emSize;
  return Ok;
}

GpStatus WINAPI GdipGetFontStyle(GpFont* handle, INT* style) {
  Font* font = As<Font>(handle);
  if (!font || !style) return InvalidParameter;
  *style = font->style;
  return Ok;
}

GpStatus WINAPI GdipGetFontUnit(GpFont* handle, Unit* unit) {
  Font* font = As<Font>(handle);
  if (!font || !unit) return InvalidParameter;
  *unit = font->unit;
  return Ok;
}

// The graphics argument is ignored, so the height is the one at 96 pixels per inch.
GpStatus WINAPI GdipGetLogFontW(GpFont* handle, GpGraphics*, LOGFONTW* logfont) {
  Font* font = As<Font>(handle);
  if (!font || !logfont) return InvalidParameter;
  *logfont = LOGFONTW{};
  // A negative lfHeight means em height in GDI, where a positive one means cell height. A 10 point
  // font is 13.33 pixels and gives -13.
  logfont->lfHeight = -static_cast<LONG>(std::lround(font->PixelSize()));
  logfont->lfWeight = font->style & FontStyleBold ? FW_BOLD : FW_NORMAL;
  logfont->lfItalic = font->style & FontStyleItalic ? 1 : 0;
  logfont->lfUnderline = font->style & FontStyleUnderline ? 1 : 0;
  logfont->lfStrikeOut = font->style & FontStyleStrikeout ? 1 : 0;
  logfont->lfCharSet = DEFAULT_CHARSET;
  // Copies at most LF_FACESIZE - 1 characters; the structure was zeroed above, so a longer name is
  // cut but still terminated.
  wcsncpy(logfont->lfFaceName, font->family.name.c_str(), LF_FACESIZE - 1);
  return Ok;
}

GpStatus WINAPI GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** result) {
  // Font collections are not supported: a collection that is not null is refused, and names are
  // looked up through ResolveFontFamily.
  if (!name || !result || collection) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  const std::string family = gdi::ResolveFontFamily(name);
  if (family.empty()) return FontFamilyNotFound;
  auto* created = new FontFamily;
  created->name = name;
  created->pangoFamily = family;
  *result = HandleOf<GpFontFamily>(created);
  return Ok;
}

GpStatus WINAPI GdipCloneFontFamily(GpFontFamily* handle, GpFontFamily** result) {
  return CloneAs<FontFamily>(handle, result);
}

GpStatus WINAPI GdipDeleteFontFamily(GpFontFamily* handle) { return DeleteAs<FontFamily>(handle); }

GpStatus WINAPI GdipGetFamilyName(const GpFontFamily* handle, WCHAR name[LF_FACESIZE], LANGID) {
  const FontFamily* family = As<FontFamily>(handle);
  if (!family || !name) return InvalidParameter;
  // Clears the caller's buffer, which must hold LF_FACESIZE characters, so that the last one stays
  // null when the name is cut.
  std::wmemset(name, 0, LF_FACESIZE);
  wcsncpy(name, family->name.c_str(), LF_FACESIZE - 1);
  return Ok;
}

// Makes a new family per call, which the caller deletes. The pango side is the generic alias
// "sans-serif", used without ResolveFontFamily, so this call does not fail for want of a
// particular font.
GpStatus WINAPI GdipGetGenericFontFamilySansSerif(GpFontFamily** result) {
  if (!result) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  auto* family = new FontFamily;
  family->name = L"Microsoft Sans Serif";
  family->pangoFamily = "sans-serif";
  *result = HandleOf<GpFontFamily>(family);
  return Ok;
}

// Sets just the flags; alignment and trimming keep the defaults of StringFormat. The language is
// ignored.
GpStatus WINAPI GdipCreateStringFormat(INT flags, LANGID, GpStringFormat** result) {
  if (!result) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  auto* format = new StringFormat;
  format->flags = flags;
  *result = HandleOf<GpStringFormat>(format);
  return Ok;
}

// Unlike the typographic format below, this is a new object on each call, and the caller has to
// delete it.
GpStatus WINAPI GdipStringFormatGetGenericDefault(GpStringFormat** result) {
  return GdipCreateStringFormat(0, 0, result);
}

GpStatus WINAPI GdipStringFormatGetGenericTypographic(GpStringFormat** result) {
  if (!result) return InvalidParameter;
  if (!Started()) return GdiplusNotInitialized;
  // One process-wide format, as GDI+ hands out; its users clone it before changing it.
  static StringFormat* typographic = [] {
    // Runs once, on the first call that gets this far. The typographic mark is what makes LayOut
    // leave out the side padding; no public flag sets it, so a caller gets it by cloning this
    // format.
    auto* format = new StringFormat;
    format->flags = StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip;
    format->trimming = StringTrimmingNone;
    format->typographic = true;
    return format;
  }();
  *result = HandleOf<GpStringFormat>(typographic);
  return Ok;
}

// The copy carries the typographic mark along, but is an ordinary format that its owner may change
// and delete.
GpStatus WINAPI GdipCloneStringFormat(const GpStringFormat* handle, GpStringFormat** result) {
  const StringFormat* format = As<StringFormat>(handle);
  if (!format || !result) return InvalidParameter;
  *result = HandleOf<GpStringFormat>(new StringFormat(*format));
  return Ok;
}

GpStatus WINAPI GdipDeleteStringFormat(GpStringFormat* handle) {
  StringFormat* format = As<StringFormat>(handle);
  if (!format) return InvalidParameter;
  GpStringFormat* shared = nullptr;
  // Callers delete the shared typographic format like any other. That has to succeed without
  // freeing it, because other holders have the same pointer.
  if (GdipStringFormatGetGenericTypographic(&shared) == Ok && shared == handle) return Ok;  // never freed
  format->tag = Tag{0};
  delete format;
  return Ok;
}

// Defines a setter and getter pair for one field. The valid expression may use value, the setter's
// parameter, and a value that fails it leaves the format unchanged.
#define CORVANTH_FORMAT_FIELD(Set, Get, Type, field, valid)        \
  GpStatus WINAPI Set(GpStringFormat* handle, Type value) {        \
    StringFormat* format = As<StringFormat>(handle);               \
    if (!format || !(valid)) return InvalidParameter;              \
    format->field = value;                                         \
    return Ok;                                                     \
  }                                                                \
  GpStatus WINAPI Get(const GpStringFormat* handle, Type* value) { \
    const StringFormat* format = As<StringFormat>(handle);         \
    if (!format || !value) return InvalidParameter;                \
    *value = format->field;                                        \
    return Ok;                                                     \
  }
// Any bits are accepted and returned as given. Layout reads the no-wrap, line-limit and
// right-to-left flags, and GdipDrawString reads the no-clip flag.
CORVANTH_FORMAT_FIELD(GdipSetStringFormatFlags, GdipGetStringFormatFlags, INT, flags, true)
CORVANTH_FORMAT_FIELD(GdipSetStringFormatAlign, GdipGetStringFormatAlign, StringAlignment, align,
                      value >= StringAlignmentNear && value <= StringAlignmentFar)
CORVANTH_FORMAT_FIELD(GdipSetStringFormatLineAlign, GdipGetStringFormatLineAlign, StringAlignment, lineAlign,
                      value >= StringAlignmentNear && value <= StringAlignmentFar)
CORVANTH_FORMAT_FIELD(GdipSetStringFormatTrimming, GdipGetStringFormatTrimming, StringTrimming, trimming,
                      value >= StringTrimmingNone && value <= StringTrimmingEllipsisPath)
#undef CORVANTH_FORMAT_FIELD

namespace {

// What of the laid-out text the clip lets through, in the surface's pixels, for the window
// being painted (platform/testing/drawn_texts.h).
void NoteShownText(cairo_t* cr, const RectF& box, const std::string& utf8) {
  double left = 0, top = 0, right = 0, bottom = 0;
  // The extents are in user space, like the box, so the two are intersected first and converted to
  // device pixels afterwards.
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  left = std::max<double>(left, box.X);
  top = std::max<double>(top, box.Y);
  right = std::min<double>(right, box.X + box.Width);
  bottom = std::min<double>(bottom, box.Y + box.Height);
  // Text that is clipped away completely is not recorded.
  if (right <= left || bottom <= top) return;
  cairo_user_to_device(cr, &left, &top);
  cairo_user_to_device(cr, &right, &bottom);
  // Rounds outwards so that partly covered pixels count: 10.2 to 20.1 becomes 10 to 21.
  const RECT shown{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                   static_cast<LONG>(std::ceil(right)), static_cast<LONG>(std::ceil(bottom))};
  platform::user::NoteTextDrawn(shown, utf8);
}

}  // namespace

GpStatus WINAPI GdipDrawString(GpGraphics* handle, const WCHAR* text, INT length, const GpFont* fontHandle,
                               const RectF* layoutRect, const GpStringFormat* formatHandle, const GpBrush* brushHandle) {
  Graphics* graphics = As<Graphics>(handle);
  const Font* font = As<Font>(fontHandle);
  const StringFormat* format = As<StringFormat>(formatHandle);
  const Brush* brush = As<Brush>(brushHandle);
  if (!graphics || !brush || (formatHandle && !format) || CheckText(text, length, font, layoutRect) != Ok) {
    return InvalidParameter;
  }
  // Zero means unlimited, as LayOut treats it, but a negative size is an error.
  if (layoutRect->Width < 0 || layoutRect->Height < 0) return InvalidParameter;
  const std::string utf8 = Utf8Of(text, length);
  if (utf8.empty()) return Ok;
  TextBlock block;
  LayOut(block, graphics->textHint, utf8, font, *layoutRect, format);
  cairo_t* cr = graphics->cr;
  // Confines the clip and the brush source set below to this call.
  cairo_save(cr);
  const bool noClip = format ? (format->flags & StringFormatFlagsNoClip) : false;
  // The clip follows the layout rectangle itself, not the padded width, so glyphs that overhang
  // their line may reach into the padding. A rectangle with both sides 0 is just a position and
  // clips nothing.
  if (!noClip && (layoutRect->Width > 0 || layoutRect->Height > 0)) {
    const double huge = 1e7;
    cairo_rectangle(cr, layoutRect->Width > 0 ? layoutRect->X : -huge, layoutRect->Height > 0 ? layoutRect->Y : -huge,
                    layoutRect->Width > 0 ? layoutRect->Width : 2 * huge,
                    layoutRect->Height > 0 ? layoutRect->Height : 2 * huge);
    cairo_clip(cr);
  }
  SetBrushSource(cr, brush);
  for (const LaidLine& line : block.lines) {
    // Pango draws a line from the left end of its baseline, for right-to-left text too, and that
    // is the point LayOut computed.
    cairo_move_to(cr, line.x, line.baseline);
    pango_cairo_show_layout_line(cr, line.line);
  }
  // Must come before cairo_restore, while the layout clip is still in force; otherwise text cut
  // off by the rectangle would be recorded as shown.
  NoteShownText(cr, block.box, utf8);
  cairo_restore(cr);
  return Ok;
}

// Uses the same layout as GdipDrawString, with the hint of the same graphics, because the hint
// changes glyph advances and so where lines break. The two counts are optional and may be null.
GpStatus WINAPI GdipMeasureString(GpGraphics* handle, const WCHAR* text, INT length, const GpFont* fontHandle,
                                  const RectF* layoutRect, const GpStringFormat* formatHandle, RectF* boundingBox,
                                  INT* codepointsFitted, INT* linesFilled) {
  Graphics* graphics = As<Graphics>(handle);
  const Font* font = As<Font>(fontHandle);
  const StringFormat* format = As<StringFormat>(formatHandle);
  if (!graphics || !boundingBox || (formatHandle && !format) || CheckText(text, length, font, layoutRect) != Ok) {
    return InvalidParameter;
  }
  if (layoutRect->Width < 0 || layoutRect->Height < 0) return InvalidParameter;
  const std::string utf8 = Utf8Of(text, length);
  TextBlock block;
  // Empty text skips the layout, so the block keeps its zero counts and the box is an empty one at
  // the corner of the rectangle.
  if (!utf8.empty()) LayOut(block, graphics->textHint, utf8, font, *layoutRect, format);
  *boundingBox = utf8.empty() ? RectF(layoutRect->X, layoutRect->Y, 0, 0) : block.box;
  if (codepointsFitted) *codepointsFitted = block.codepointsFitted;
  if (linesFilled) *linesFilled = static_cast<INT>(block.lines.size());
  return Ok;
}

GpStatus WINAPI GdipAddPathString(GpPath* pathHandle, const WCHAR* text, INT length, const GpFontFamily* familyHandle,
                                  INT style, REAL emSize, const RectF* layoutRect, const GpStringFormat* formatHandle) {
  Path* path = As<Path>(pathHandle);
  const FontFamily* family = As<FontFamily>(familyHandle);
  const StringFormat* format = As<StringFormat>(formatHandle);
  if (!path || !family || !text || !layoutRect || length < -1 || (formatHandle && !format) || !(emSize > 0)) {
    return InvalidParameter;
  }
  const std::string utf8 = Utf8Of(text, length);
  if (utf8.empty()) return Ok;
  // LayOut needs a Font, so a temporary one is put together here; its destructor frees the
  // description when the call returns.
  Font font;
  font.family = *family;
  font.emSize = emSize;
  font.style = style;
  font.description = Describe(family->pangoFamily, emSize, style);
  TextBlock block;
  // This hint turns hinting off, so the outlines are not bent to the pixel grid and can be scaled
  // later. It is set on the shared context, and the next draw puts its own hint back through
  // ApplyHint.
  LayOut(block, TextRenderingHintAntiAlias, utf8, &font, *layoutRect, format);
  cairo_t* cr = ScratchContext();
  for (const LaidLine& line : block.lines) {
    cairo_move_to(cr, line.x, line.baseline);
    pango_cairo_layout_line_path(cr, line.line);
  }
  // The outlines gathered from the lines exist just in the scratch context, so they have to be
  // copied to the path before it is destroyed.
  AppendCairoPath(path, cr);
  cairo_destroy(cr);
  return Ok;
}

}  // namespace Gdiplus::DllExports
