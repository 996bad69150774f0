// The pango adapter of the text engine: lays display text out with the character format's
// font, maps caret positions to pixels and back (clusters, right-to-left runs), and draws
// lines and the selection into a GDI device context through cairo.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pango_context.h"
#include "platform/text/text_layout.h"

namespace platform::text {
namespace {

// A COLORREF keeps red in its lowest byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33,
// scaled here to cairo's 0 to 1.
void SetSource(cairo_t* cr, COLORREF color) {
  cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}

class PangoTextLayout : public TextLayout {
 public:
  PangoTextLayout(const std::wstring& text, const TextStyle& style, int boxWidth, bool wrap) {
    // The layout's text is UTF-8 with '\n' between paragraphs; byteOf_ maps each character
    // (and the end) to its byte.
    std::string utf8;
    byteOf_.reserve(text.size() + 1);
    for (wchar_t c : text) {
      byteOf_.push_back(static_cast<int>(utf8.size()));
      char buffer[6];
      const gunichar code = c == L'\r' ? '\n' : static_cast<gunichar>(c);
      // A value that is no valid code point, such as a lone surrogate, becomes U+FFFD. Each
      // wchar_t therefore yields exactly one code point, which keeps pango's per-character tables
      // in step with indexes into the text.
      const int length = g_unichar_validate(code) ? g_unichar_to_utf8(code, buffer) : g_unichar_to_utf8(0xFFFD, buffer);
      utf8.append(buffer, static_cast<size_t>(length));
    }
    // The extra entry lets the end of the text be mapped too: "é\ra" gives {0, 2, 3, 4}.
    byteOf_.push_back(static_cast<int>(utf8.size()));

    layout_ = pango_layout_new(gdi::SharedPangoContext());
    // Paragraph direction comes from the pango context and is not worked out from the content.
    pango_layout_set_auto_dir(layout_, FALSE);
    PangoFontDescription* font = pango_font_description_new();
    std::string family = gdi::ResolveFontFamily(style.face);
    if (family.empty()) family = "Sans";
    pango_font_description_set_family(font, family.c_str());
    // The absolute size is in pango units, PANGO_SCALE to the pixel, so no resolution is applied
    // to it. The minimum of 1 covers a zero or negative height.
    pango_font_description_set_absolute_size(font, std::max(1, style.pixelHeight) * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout_, font);
    pango_font_description_free(font);
    if (style.underline) {
      PangoAttrList* attributes = pango_attr_list_new();
      // A new attribute spans the whole text by default. The list takes ownership of it, and the
      // layout holds its own reference to the list, so the unref below releases just ours.
      pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      pango_layout_set_attributes(layout_, attributes);
      pango_attr_list_unref(attributes);
    }
    if (style.lineSpacing > 0) pango_layout_set_spacing(layout_, style.lineSpacing * PANGO_SCALE);
    if (wrap) {
      // Without a width pango breaks lines only at paragraph ends. Alignment is not passed on to
      // pango: AlignedLeft places the lines below.
      pango_layout_set_width(layout_, std::max(1, boxWidth) * PANGO_SCALE);
      pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(layout_, utf8.data(), static_cast<int>(utf8.size()));

    int attributeCount = 0;
    const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(layout_, &attributeCount);
    // Positions that pango gives no attribute for stay valid caret stops.
    stops_.assign(text.size() + 1, true);
    for (size_t i = 0; i < stops_.size() && static_cast<int>(i) < attributeCount; ++i) {
      stops_[i] = attributes[i].is_cursor_position;
    }

    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    do {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      LaidLine laid;
      laid.start = CharOf(line->start_index);
      const size_t lineEnd = CharOf(line->start_index + line->length);
      laid.end = lineEnd;
      laid.top = PANGO_PIXELS_FLOOR(logical.y);
      // The bottom is rounded up and the floored top subtracted, so the box covers partial pixels:
      // y 1.5 with height 10 gives top 1, bottom 12 and height 11.
      laid.height = PANGO_PIXELS_CEIL(logical.y + logical.height) - laid.top;
      laid.width = PANGO_PIXELS_CEIL(logical.width);
      // pango's own line offset is taken out here because the cursor positions that CaretX adds to
      // `left` already contain it.
      laid.left = AlignedLeft(style.alignment, boxWidth, laid.width) - PANGO_PIXELS_FLOOR(logical.x);
      baselines_.push_back(PANGO_PIXELS(pango_layout_iter_get_baseline(iter)));
      lines_.push_back(laid);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    for (size_t i = 0; i < lines_.size(); ++i) {
      // For "ab\rcd" the first line ends at 2 and its next is 3, the start of the second. The last
      // line has no follower, so its next is its own end.
      lines_[i].next = i + 1 < lines_.size() ? lines_[i + 1].start : lines_[i].end;
      // The paragraph break belongs to no line's visible characters.
      if (i + 1 < lines_.size() && lines_[i].end == lines_[i + 1].start && lines_[i].end > lines_[i].start &&
          text[lines_[i].end - 1] == L'\r') {
        lines_[i].end -= 1;
      }
    }
  }

  ~PangoTextLayout() override { g_object_unref(layout_); }

  int CaretX(size_t index) const override {
    PangoRectangle strong;
    // The strong cursor is the one for text of the paragraph's base direction; the weak one is not
    // asked for.
    pango_layout_get_cursor_pos(layout_, ByteOf(index), &strong, nullptr);
    const LaidLine& line = lines_[LineOf(index)];
    return line.left + PANGO_PIXELS(strong.x);
  }

  size_t IndexAt(int x, int y) const override {
    size_t row = 0;
    while (row + 1 < lines_.size() && y >= lines_[row + 1].top) ++row;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, static_cast<int>(row));
    int byte = 0;
    int trailing = 0;
    // pango wants x relative to the line and in its own units. For an x outside the line it still
    // reports the nearer edge, so the return value is not needed.
    pango_layout_line_x_to_index(line, (x - lines_[row].left) * PANGO_SCALE, &byte, &trailing);
    size_t index = CharOf(byte);
    for (int i = 0; i < trailing; ++i) index = NextStop(index);
    // Keeps the answer within the row that was hit.
    return std::clamp(index, lines_[row].start, lines_[row].end);
  }

  bool IsCaretStop(size_t index) const override { return index >= stops_.size() || stops_[index]; }

  void Draw(HDC dc, int x, int y, const RECT& clip, const TextColors& colors, size_t selStart,
            size_t selEnd) const override {
    gdi::DeviceContext* target = gdi::FindDC(dc);
    // An unknown device context, or one that gives no cairo context, is left undrawn.
    if (!target) return;
    cairo_t* cr = gdi::BeginDrawing(target);
    if (!cr) return;
    cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    if (colors.opaque) {
      SetSource(cr, colors.back);
      // Preserving the path lets the same rectangle serve as the clip below.
      cairo_fill_preserve(cr);
    }
    cairo_clip(cr);
    // Brings the shared context's resolution and transformation in line with this cairo target
    // before the lines are shown.
    pango_cairo_update_context(cr, pango_layout_get_context(layout_));
    for (size_t i = 0; i < lines_.size(); ++i) {
      PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, static_cast<int>(i));
      const LaidLine& laid = lines_[i];
      const double left = x + laid.left;
      const double baseline = y + baselines_[i];
      SetSource(cr, colors.text);
      cairo_move_to(cr, left, baseline);
      pango_cairo_show_layout_line(cr, line);
      const size_t from = std::max(selStart, laid.start);
      // Bounded by `next` and not `end`, so a selected paragraph break counts as part of its line.
      // When the selection misses the line, from >= to and nothing is highlighted.
      const size_t to = std::min(selEnd, laid.next);
      if (from >= to) continue;
      // The selected runs: a highlight, and the text again over it in the highlight colour.
      int* ranges = nullptr;
      int count = 0;
      // One logical selection can cover several separate pixel ranges where left-to-right and
      // right-to-left runs mix. The array holds count pairs and is ours to free.
      pango_layout_line_get_x_ranges(line, ByteOf(from), ByteOf(to), &ranges, &count);
      cairo_save(cr);
      for (int r = 0; r < count; ++r) {
        const double a = left + PANGO_PIXELS(ranges[2 * r]);
        const double b = left + PANGO_PIXELS(ranges[2 * r + 1]);
        // At least one pixel wide, so that a range without width remains visible.
        cairo_rectangle(cr, a, y + laid.top, std::max(1.0, b - a), laid.height);
      }
      g_free(ranges);
      // The clip confines both the fill and the second pass of text to the selected ranges. It
      // must stay between save and restore, or later lines would be cut to this one's highlight.
      cairo_clip_preserve(cr);
      SetSource(cr, colors.selectionBack);
      cairo_fill(cr);
      SetSource(cr, colors.selectionText);
      cairo_move_to(cr, left, baseline);
      pango_cairo_show_layout_line(cr, line);
      cairo_restore(cr);
    }
    gdi::FinishDrawing(target, cr);
  }

 private:
  int ByteOf(size_t index) const { return byteOf_[std::min(index, byteOf_.size() - 1)]; }
  size_t CharOf(int byte) const {
    // byteOf_ rises strictly, so a binary search inverts it. With {0, 2, 3, 4}, byte 2 gives
    // character 1, and byte 1, inside the first character, also rounds up to 1.
    return static_cast<size_t>(std::lower_bound(byteOf_.begin(), byteOf_.end(), byte) - byteOf_.begin());
  }
  size_t NextStop(size_t index) const {
    // Stops at the end of the text even when no later caret stop exists.
    while (index + 1 < byteOf_.size()) {
      ++index;
      if (IsCaretStop(index)) break;
    }
    return index;
  }

  PangoLayout* layout_ = nullptr;
  std::vector<int> byteOf_;
  std::vector<bool> stops_;
  std::vector<int> baselines_;
};

class PangoMetrics : public TextMetrics {
 public:
  std::unique_ptr<TextLayout> Lay(const std::wstring& text, const TextStyle& style, int boxWidth, bool wrap) override {
    return std::make_unique<PangoTextLayout>(text, style, boxWidth, wrap);
  }
};

}  // namespace

std::unique_ptr<TextMetrics> MakePangoMetrics() { return std::make_unique<PangoMetrics>(); }

}  // namespace platform::text
