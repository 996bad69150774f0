#include "ui/render/text_effect_gdiplus.h"

#include <algorithm>
#include <tuple>

#include "ui/render/gdiplus_handles.h"

namespace ui {

using namespace Gdiplus::DllExports;

namespace {

constexpr DWORD kOpaque = 0xFF000000;

// A cluster as it is placed: its advance and whether it is a space (advanced over, not drawn).
struct Metric {
  float width = 0;
  bool space = false;
};

// A row of a line as shown: the clusters [begin, end) of the line, in placement order.
struct Row {
  size_t line;
  size_t begin;
  size_t end;
  float y = 0;
};

float RowWidth(const std::vector<Metric>& metrics, size_t begin, size_t end, int spacing) {
  float width = 0;
  for (size_t k = begin; k < end; ++k) width += metrics[k].width + (k > begin ? spacing : 0);
  return width;
}

// Cuts a line into rows no wider than `limit`, between clusters: after the last space that
// fits when there is one, else before the cluster that does not fit. A right-to-left line is
// consumed from its last cluster, where its reading starts. Spaces at a break are dropped.
std::vector<std::pair<size_t, size_t>> BreakLine(const std::vector<Metric>& placed, bool rightToLeft, int spacing,
                                                 float limit) {
  const size_t count = placed.size();
  auto at = [&](size_t position) -> const Metric& { return placed[rightToLeft ? count - 1 - position : position]; };
  std::vector<std::pair<size_t, size_t>> rows;
  size_t start = 0;
  while (start < count) {
    float width = 0;
    size_t position = start;
    size_t lastSpace = count;
    for (; position < count; ++position) {
      const float advance = at(position).width + (position > start ? spacing : 0);
      if (position > start && width + advance > limit) break;
      if (at(position).space) lastSpace = position;
      width += advance;
    }
    size_t end = position;
    size_t next = position;
    if (position < count && lastSpace < count && lastSpace > start) {
      end = lastSpace;
      next = lastSpace + 1;
    }
    rows.emplace_back(start, end);
    start = next;
    while (start < count && at(start).space) ++start;
  }
  if (rightToLeft) {
    for (auto& [begin, end] : rows) std::tie(begin, end) = std::make_pair(count - end, count - begin);
  }
  return rows;
}

Gdiplus::RectF BoundsOf(Gdiplus::GpGraphics* graphics, const std::wstring& text, Gdiplus::GpFont* font,
               Gdiplus::GpStringFormat* format) {
  const Gdiplus::RectF unlimited(0, 0, 0, 0);
  Gdiplus::RectF bounds;
  GdipMeasureString(graphics, text.c_str(), static_cast<INT>(text.size()), font, &unlimited, format, &bounds,
                    nullptr, nullptr);
  return bounds;
}

}  // namespace

void TextEffect_GdiPlus::SetGradientText(DWORD color1, DWORD color2, float widthFactor, float heightFactor) {
  gradientColor1_ = color1;
  gradientColor2_ = color2;
  widthFactor_ = widthFactor;
  heightFactor_ = heightFactor;
  gradientOn_ = true;
}

void TextEffect_GdiPlus::SetGradientOutline(DWORD color1, DWORD color2, int width, bool gradient) {
  outlineOn_ = true;
  outlineRamp_.clear();
  const int count = std::clamp(width, 0, kMaxOutlineWidth);
  if (count == 0) return;
  if (!gradient) {
    outlineRamp_.assign(count / 2, color1);
    outlineRamp_.resize(count, color2);
    return;
  }
  // The ramp is read back from a one-pixel-high strip painted with the gradient.
  Gdiplus::GpBitmap* strip = nullptr;
  if (GdipCreateBitmapFromScan0(count, 1, 0, PixelFormat32bppARGB, nullptr, &strip) != Gdiplus::Ok) return;
  GdiplusPtr<Gdiplus::GpBitmap> owned(strip);
  {
    Gdiplus::GpGraphics* painter = nullptr;
    Gdiplus::GpLineGradient* brush = nullptr;
    const Gdiplus::RectF area(0, 0, static_cast<Gdiplus::REAL>(count), 1);
    GdipGetImageGraphicsContext(strip, &painter);
    GdipCreateLineBrushFromRect(&area, color1, color2, Gdiplus::LinearGradientModeHorizontal, Gdiplus::WrapModeTile,
                                &brush);
    GdiplusPtr<Gdiplus::GpGraphics> ownedPainter(painter);
    GdiplusPtr<Gdiplus::GpBrush> ownedBrush(brush);
    if (painter && brush) GdipFillRectangle(painter, brush, 0, 0, area.Width, 1);
  }
  for (int x = 0; x < count; ++x) {
    Gdiplus::ARGB pixel = 0;
    GdipBitmapGetPixel(strip, x, 0, &pixel);
    outlineRamp_.push_back(pixel | kOpaque);
  }
}

void TextEffect_GdiPlus::SetParam(int spacing) { spacing_ = spacing; }

int TextEffect_GdiPlus::GetParam() const { return spacing_; }

void TextEffect_GdiPlus::DrawText(const RECT& rect, const std::wstring& text, DWORD color,
                                  Gdiplus::GpGraphics* graphics, Gdiplus::GpFont* font,
                                  Gdiplus::GpStringFormat* format) {
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top),
                              static_cast<Gdiplus::REAL>(rect.right - rect.left),
                              static_cast<Gdiplus::REAL>(rect.bottom - rect.top));
  Gdiplus::GpFontFamily* family = nullptr;
  GdipGetFamily(font, &family);
  GdiplusPtr<Gdiplus::GpFontFamily> ownedFamily(family);
  Gdiplus::GpPath* path = nullptr;
  GdipCreatePath(Gdiplus::FillModeAlternate, &path);
  GdiplusPtr<Gdiplus::GpPath> ownedPath(path);
  if (!family || !path) return;

  Gdiplus::REAL size = 0;
  GdipGetFontSize(font, &size);
  const int spacing = GetParam();
  if (spacing <= 0) {
    GdipAddPathString(path, text.c_str(), static_cast<INT>(text.size()), family, Gdiplus::FontStyleBold, size,
                      &layout, format);
  } else {
    AddSpacedText(path, rect, text, spacing, graphics, font, family, size, format);
  }

  if (outlineOn_) {
    for (size_t i = outlineRamp_.size(); i >= 1; --i) {
      Gdiplus::GpPen* pen = nullptr;
      if (GdipCreatePen1(outlineRamp_[i - 1], static_cast<Gdiplus::REAL>(i), Gdiplus::UnitWorld, &pen) != Gdiplus::Ok) {
        continue;
      }
      GdiplusPtr<Gdiplus::GpPen> ownedPen(pen);
      GdipSetPenLineJoin(pen, Gdiplus::LineJoinRound);
      GdipDrawPath(graphics, pen, path);
    }
  }

  Gdiplus::GpBrush* brush = nullptr;
  if (gradientOn_) {
    const Gdiplus::RectF area(layout.X, layout.Y, layout.Width * widthFactor_, layout.Height * heightFactor_);
    Gdiplus::GpLineGradient* gradient = nullptr;
    if (GdipCreateLineBrushFromRect(&area, gradientColor1_, gradientColor2_, Gdiplus::LinearGradientModeForwardDiagonal,
                                    Gdiplus::WrapModeTile, &gradient) == Gdiplus::Ok) {
      brush = gradient;
    } else {
      // A gradient over nothing (a factor or the rectangle is 0) is its first colour.
      color = gradientColor1_;
    }
  }
  if (!brush) {
    Gdiplus::GpSolidFill* solid = nullptr;
    GdipCreateSolidFill(color, &solid);
    brush = solid;
  }
  GdiplusPtr<Gdiplus::GpBrush> ownedBrush(brush);
  if (brush) GdipFillPath(graphics, brush, path);
}

void TextEffect_GdiPlus::AddSpacedText(Gdiplus::GpPath* path, const RECT& rect, const std::wstring& text, int spacing,
                                       Gdiplus::GpGraphics* graphics, Gdiplus::GpFont* font,
                                       Gdiplus::GpFontFamily* family, Gdiplus::REAL size,
                                       Gdiplus::GpStringFormat* format) {
  // The clusters are drawn bold, so they are measured bold; each is placed at its own
  // origin, so the format keeps only what changes a single cluster (no alignment, no wrap).
  Gdiplus::Unit unit = Gdiplus::UnitWorld;
  GdipGetFontUnit(font, &unit);
  Gdiplus::GpFont* bold = nullptr;
  GdipCreateFont(family, size, Gdiplus::FontStyleBold, unit, &bold);
  GdiplusPtr<Gdiplus::GpFont> ownedBold(bold);
  Gdiplus::GpFont* measureFont = bold ? bold : font;

  INT flags = 0;
  Gdiplus::StringAlignment align = Gdiplus::StringAlignmentNear;
  Gdiplus::StringAlignment lineAlign = Gdiplus::StringAlignmentNear;
  Gdiplus::GpStringFormat* cluster = nullptr;
  if (format) {
    GdipGetStringFormatFlags(format, &flags);
    GdipGetStringFormatAlign(format, &align);
    GdipGetStringFormatLineAlign(format, &lineAlign);
    GdipCloneStringFormat(format, &cluster);
  } else {
    Gdiplus::GpStringFormat* typographic = nullptr;
    GdipStringFormatGetGenericTypographic(&typographic);
    if (typographic) GdipCloneStringFormat(typographic, &cluster);
  }
  GdiplusPtr<Gdiplus::GpStringFormat> ownedCluster(cluster);
  if (!cluster) return;
  // The clusters of an Arabic line are already in the order they are placed in, and each is
  // drawn at its own origin, so the clusters are laid out left to right; a right-to-left
  // format only says which edge a row starts from (its Near edge is the right one).
  if (flags & Gdiplus::StringFormatFlagsDirectionRightToLeft) {
    flags &= ~Gdiplus::StringFormatFlagsDirectionRightToLeft;
    if (align != Gdiplus::StringAlignmentCenter) {
      align = align == Gdiplus::StringAlignmentNear ? Gdiplus::StringAlignmentFar : Gdiplus::StringAlignmentNear;
    }
  }
  GdipSetStringFormatAlign(cluster, Gdiplus::StringAlignmentNear);
  GdipSetStringFormatLineAlign(cluster, Gdiplus::StringAlignmentNear);
  GdipSetStringFormatFlags(cluster, (flags | Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip) &
                                        ~Gdiplus::StringFormatFlagsLineLimit);

  if (spaceWidth_ == -1) {
    const float apart = BoundsOf(graphics, L"a a", measureFont, cluster).Width;
    const float together = BoundsOf(graphics, L"aa", measureFont, cluster).Width;
    spaceWidth_ = static_cast<int>(std::max(1.0f, apart - together));
  }
  if (text != cachedText_ || cachedLines_.empty()) {
    if (SplitIntoClusterLines(text, cachedLines_)) cachedText_ = text;
  }

  // Measure every cluster, cut lines into rows where the format lets text wrap, and stack the
  // rows: each row starts below the tallest cluster measured so far.
  const float width = static_cast<float>(rect.right - rect.left);
  const float height = static_cast<float>(rect.bottom - rect.top);
  const bool wrap = !(flags & Gdiplus::StringFormatFlagsNoWrap) && width > 0;
  std::vector<std::vector<Metric>> metrics(cachedLines_.size());
  std::vector<Row> rows;
  float y = 0;
  float lineHeight = 0;
  for (size_t l = 0; l < cachedLines_.size(); ++l) {
    const ClusterLine& line = cachedLines_[l];
    for (const std::wstring& piece : line.clusters) {
      Metric metric;
      metric.space = piece == L" ";
      if (metric.space) {
        metric.width = static_cast<float>(spaceWidth_);
      } else {
        const Gdiplus::RectF bounds = BoundsOf(graphics, piece, measureFont, cluster);
        metric.width = static_cast<float>(static_cast<int>(bounds.Width));
        lineHeight = std::max(lineHeight, static_cast<float>(static_cast<int>(bounds.Height)));
      }
      metrics[l].push_back(metric);
    }
    std::vector<std::pair<size_t, size_t>> pieces;
    if (wrap) {
      pieces = BreakLine(metrics[l], line.rightToLeft, spacing, width);
    } else {
      pieces.emplace_back(0, line.clusters.size());
    }
    for (const auto& [begin, end] : pieces) {
      if (!rows.empty()) y += lineHeight;
      rows.push_back(Row{l, begin, end, y});
    }
  }
  const float total = rows.empty() ? 0 : y + lineHeight;
  float top = static_cast<float>(rect.top);
  if (height > 0 && lineAlign != Gdiplus::StringAlignmentNear) {
    top += (height - total) * (lineAlign == Gdiplus::StringAlignmentCenter ? 0.5f : 1.0f);
  }

  for (const Row& row : rows) {
    const std::vector<Metric>& placed = metrics[row.line];
    const float rowWidth = RowWidth(placed, row.begin, row.end, spacing);
    float x = static_cast<float>(rect.left);
    if (align == Gdiplus::StringAlignmentFar) x = rect.right - rowWidth;
    if (align == Gdiplus::StringAlignmentCenter) x += (width - rowWidth) / 2;
    for (size_t k = row.begin; k < row.end; ++k) {
      if (!placed[k].space) {
        const std::wstring& piece = cachedLines_[row.line].clusters[k];
        const Gdiplus::RectF at(x, top + row.y, 0, 0);
        GdipAddPathString(path, piece.c_str(), static_cast<INT>(piece.size()), family, Gdiplus::FontStyleBold, size, &at,
                          cluster);
      }
      x += placed[k].width + spacing;
    }
  }
}

}  // namespace ui
