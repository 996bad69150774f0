// How the text engine sees laid-out text: lines, caret positions and hit-testing of one piece
// of display text, made by a TextMetrics. Two kinds exist: fixed-width metrics, which make the
// edit model testable with exact numbers, and pango, which measures, hit-tests and draws real
// fonts (Thai clusters, Arabic right-to-left runs, CJK).
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::text {

// One laid-out line of the display text: characters [start, end), followed by `next`, the
// first character of the following line (past a paragraph break or a wrap).
struct LaidLine {
  size_t start = 0;
  size_t end = 0;
  size_t next = 0;
  int top = 0;
  int height = 0;
  int width = 0;
  int left = 0;  // where the line starts, after alignment in the box
};

enum class Alignment { Left, Center, Right };

struct TextStyle {
  std::wstring face;
  int pixelHeight = 16;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  Alignment alignment = Alignment::Left;
  int lineSpacing = 0;  // extra pixels between lines
};

// What the text, the selection and, for an opaque host, the background are drawn with.
struct TextColors {
  COLORREF text = 0;
  COLORREF selectionBack = 0;
  COLORREF selectionText = 0;
  bool opaque = false;  // the clip is filled with `back` first
  COLORREF back = 0;
};

class TextLayout {
 public:
  virtual ~TextLayout() = default;

  // Never empty: empty text has one empty line.
  const std::vector<LaidLine>& Lines() const { return lines_; }
  // The line that holds the caret position `index` (a position at a wrap belongs to the line
  // after it).
  size_t LineOf(size_t index) const;
  // The caret's x before the character `index`, in layout coordinates.
  virtual int CaretX(size_t index) const = 0;
  // The caret position nearest to the point (layout coordinates).
  virtual size_t IndexAt(int x, int y) const = 0;
  // Whether the caret may stand before `index` (not inside a cluster of combined characters).
  virtual bool IsCaretStop(size_t index) const = 0;
  int Width() const;
  int Height() const;
  // Draws the text with its origin at (x, y) into the device context, clipped to `clip`; the
  // characters [selStart, selEnd) on a highlight. Fixed-width layouts draw nothing.
  virtual void Draw(HDC dc, int x, int y, const RECT& clip, const TextColors& colors, size_t selStart,
                    size_t selEnd) const = 0;

 protected:
  std::vector<LaidLine> lines_;
};

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  // Lays `text` out in a box `boxWidth` wide; with `wrap`, lines break at that width (at word
  // boundaries where they can). '\r' ends a paragraph.
  virtual std::unique_ptr<TextLayout> Lay(const std::wstring& text, const TextStyle& style, int boxWidth,
                                          bool wrap) = 0;
};

// Every character `charWidth` wide, every line `lineHeight` high; words wrap at spaces.
std::unique_ptr<TextMetrics> MakeFixedMetrics(int charWidth, int lineHeight);
// Real fonts through pango.
std::unique_ptr<TextMetrics> MakePangoMetrics();

// The line's left edge for its width in a box.
int AlignedLeft(Alignment alignment, int boxWidth, int lineWidth);

}  // namespace platform::text
