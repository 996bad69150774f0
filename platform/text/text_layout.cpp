/*
 * Finds lines by caret position, measures the whole text and aligns lines, all from the line table
 * that a concrete layout fills in its constructor.
 */
#include "platform/text/text_layout.h"

#include <algorithm>

namespace platform::text {

size_t TextLayout::LineOf(size_t index) const {
  for (size_t i = 0; i + 1 < lines_.size(); ++i) {
    if (index < lines_[i + 1].start) return i;
  }
  // Positions past the end fall to the last line; an empty table would wrap around.
  return lines_.size() - 1;
}

int TextLayout::Width() const {
  int width = 0;
  for (const LaidLine& line : lines_) width = std::max(width, line.width);
  return width;
}

int TextLayout::Height() const { return lines_.empty() ? 0 : lines_.back().top + lines_.back().height; }

int AlignedLeft(Alignment alignment, int boxWidth, int lineWidth) {
  // A line wider than its box starts at 0.
  const int room = std::max(0, boxWidth - lineWidth);
  switch (alignment) {
    case Alignment::Center:
      return room / 2;
    case Alignment::Right:
      return room;
    case Alignment::Left:
      break;
  }
  return 0;
}

}  // namespace platform::text
