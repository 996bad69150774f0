// Fixed-width metrics: the edit model's tests lay text out with exact numbers.
#include <algorithm>

#include "platform/text/text_layout.h"

namespace platform::text {
namespace {

// Lines are built once in the constructor and later calls only read them. The text must not be
// needed again afterwards, since just the line table and the character width are kept.
class FixedLayout : public TextLayout {
 public:
  FixedLayout(const std::wstring& text, const TextStyle& style, int boxWidth, bool wrap, int charWidth,
              int lineHeight)
      : charWidth_(charWidth) {
    const int step = lineHeight + style.lineSpacing;
    // A box narrower than one character still takes one per line, so the loop keeps advancing.
    // Without wrap the limit exceeds the whole text, and the break branch below is never entered.
    const size_t perLine = wrap ? static_cast<size_t>(std::max(1, boxWidth / charWidth)) : text.size() + 1;
    size_t start = 0;
    int top = 0;
    while (true) {
      size_t paragraphEnd = text.find(L'\r', start);
      if (paragraphEnd == std::wstring::npos) paragraphEnd = text.size();
      size_t end = paragraphEnd;
      // Steps over the '\r', which lies in neither line's range. "a\r" gives [0, 1) with next 1 +
      // 1 = 2, then the empty line [2, 2).
      size_t next = paragraphEnd < text.size() ? paragraphEnd + 1 : paragraphEnd;
      if (end - start > perLine) {
        // Break after the last space that fits, else inside the word.
        size_t cut = start + perLine;
        // The search starts at cut - 1 so that the space itself fits on the line. "ab cd ef" with
        // four per line gives [0, 3), [3, 6) and [6, 8).
        const size_t space = text.rfind(L' ', cut - 1);
        if (space != std::wstring::npos && space >= start) cut = space + 1;
        end = cut;
        next = cut;
      }
      LaidLine line;
      line.start = start;
      line.end = end;
      line.next = next;
      line.top = top;
      line.height = lineHeight;
      line.width = static_cast<int>(end - start) * charWidth;
      line.left = AlignedLeft(style.alignment, boxWidth, line.width);
      lines_.push_back(line);
      top += step;
      // The text's last line; a final paragraph break is followed by an empty one.
      if (end == paragraphEnd && paragraphEnd == text.size()) break;
      start = next;
    }
  }

  int CaretX(size_t index) const override {
    const LaidLine& line = lines_[LineOf(index)];
    // An index on the paragraph break is held to the line's end.
    return line.left + static_cast<int>(std::min(index, line.end) - line.start) * charWidth_;
  }

  size_t IndexAt(int x, int y) const override {
    size_t row = 0;
    while (row + 1 < lines_.size() && y >= lines_[row + 1].top) ++row;
    const LaidLine& line = lines_[row];
    // Half a width is added to round to the nearest gap: with width 10, x 14 gives column 1 and x
    // 15 gives column 2.
    const int column = (x - line.left + charWidth_ / 2) / charWidth_;
    return line.start + static_cast<size_t>(std::clamp(column, 0, static_cast<int>(line.end - line.start)));
  }

  bool IsCaretStop(size_t) const override { return true; }
  void Draw(HDC, int, int, const RECT&, const TextColors&, size_t, size_t) const override {}

 private:
  int charWidth_;
};

class FixedMetrics : public TextMetrics {
 public:
  FixedMetrics(int charWidth, int lineHeight) : charWidth_(charWidth), lineHeight_(lineHeight) {}
  std::unique_ptr<TextLayout> Lay(const std::wstring& text, const TextStyle& style, int boxWidth, bool wrap) override {
    return std::make_unique<FixedLayout>(text, style, boxWidth, wrap, charWidth_, lineHeight_);
  }

 private:
  int charWidth_;
  int lineHeight_;
};

}  // namespace

std::unique_ptr<TextMetrics> MakeFixedMetrics(int charWidth, int lineHeight) {
  // At least 1, because the layout divides by the character width.
  return std::make_unique<FixedMetrics>(std::max(1, charWidth), std::max(1, lineHeight));
}

}  // namespace platform::text
