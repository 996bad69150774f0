/*
 * Cuts a destination and a source rectangle into a middle and up to eight border pieces and hands
 * each visible pair to a callback. The middle goes first, whole or as tiles, then the borders from
 * top to bottom. Offer filters the pieces, dropping those that are empty or outside the paint
 * rectangle.
 */
#include "ui/render/nine_grid.h"

#include <algorithm>

#include "ui/core/dpi_scale.h"

namespace ui {
namespace {

bool HasArea(const RECT& rect) { return rect.right > rect.left && rect.bottom > rect.top; }

// Edges are half-open, so rectangles that only touch do not meet. An inverted rectangle meets
// nothing.
bool Meets(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Draws the piece when it has extent and its destination meets the paint rectangle.
void Offer(const RECT& paintRect, const NineGridPiece& piece, const std::function<void(const NineGridPiece&)>& draw) {
  if (!HasArea(piece.dest) || !HasArea(piece.source) || !Meets(piece.dest, paintRect)) return;
  draw(piece);
}

// Tiles of the middle: columns when x-tiled, rows when y-tiled, cut at the far edges and never
// scaled along a tiled axis.
void TileMiddle(const RECT& paintRect, const RECT& m, const RECT& n, bool xTiled, bool yTiled,
                const std::function<void(const NineGridPiece&)>& draw) {
  const LONG tileWidth = n.right - n.left, tileHeight = n.bottom - n.top;
  // A step of zero or less would keep the loops below from ending.
  if ((xTiled && tileWidth <= 0) || (yTiled && tileHeight <= 0)) return;
  // An axis that isn't tiled gets one step over the whole middle, so the source is stretched along
  // it.
  const LONG stepX = xTiled ? tileWidth : m.right - m.left;
  const LONG stepY = yTiled ? tileHeight : m.bottom - m.top;
  if (stepX <= 0 || stepY <= 0) return;
  for (LONG top = m.top; top < m.bottom; top += stepY) {
    const LONG bottom = std::min(top + stepY, m.bottom);
    for (LONG left = m.left; left < m.right; left += stepX) {
      const LONG right = std::min(left + stepX, m.right);
      NineGridPiece tile;
      tile.dest = RECT{left, top, right, bottom};
      // The last tile takes only as much source as fits: a middle from 0 to 25 with 10-wide tiles
      // gives 0-10, 10-20 and 20-25, the last from 5 source pixels.
      tile.source = RECT{n.left, n.top, xTiled ? n.left + (right - left) : n.right,
                         yTiled ? n.top + (bottom - top) : n.bottom};
      Offer(paintRect, tile, draw);
    }
  }
}

}  // namespace

void ForEachNineGridPiece(const RECT& paintRect, const RECT& dest, const RECT& source, const RECT& corners,
                          bool xTiled, bool yTiled, const std::function<void(const NineGridPiece&)>& draw) {
  const RECT& c = corners;
  // Source cuts use the corners as given (c), destination cuts the DPI-scaled ones (e). If scaling
  // turns 10 into 15, a 10-pixel source corner fills 15 destination pixels.
  RECT e = corners;
  DpiScale::Instance().ScaleRect(e);
  const RECT& d = dest;
  const RECT& s = source;

  const RECT m = {d.left + e.left, d.top + e.top, d.right - e.right, d.bottom - e.bottom};
  const RECT n = {s.left + c.left, s.top + c.top, s.right - c.right, s.bottom - c.bottom};
  // When the scaled corners use up the destination, m is empty or inverted and the middle is
  // skipped.
  if (Meets(m, paintRect)) {
    if (xTiled || yTiled) {
      TileMiddle(paintRect, m, n, xTiled, yTiled, draw);
    } else {
      Offer(paintRect, NineGridPiece{m, n}, draw);
    }
  }

  // Presence depends on the unscaled insets: a zero inset removes its edge and both corners beside
  // it. Edges are handed over whole, so the tiling flags affect only the middle.
  struct Border {
    bool present;
    RECT dest;
    RECT source;
  };
  const Border borders[] = {
      {c.left > 0 && c.top > 0, {d.left, d.top, d.left + e.left, d.top + e.top}, {s.left, s.top, s.left + c.left, s.top + c.top}},
      {c.top > 0, {d.left + e.left, d.top, d.right - e.right, d.top + e.top}, {s.left + c.left, s.top, s.right - c.right, s.top + c.top}},
      {c.right > 0 && c.top > 0, {d.right - e.right, d.top, d.right, d.top + e.top}, {s.right - c.right, s.top, s.right, s.top + c.top}},
      {c.left > 0, {d.left, d.top + e.top, d.left + e.left, d.bottom - e.bottom}, {s.left, s.top + c.top, s.left + c.left, s.bottom - c.bottom}},
      {c.right > 0, {d.right - e.right, d.top + e.top, d.right, d.bottom - e.bottom}, {s.right - c.right, s.top + c.top, s.right, s.bottom - c.bottom}},
      {c.left > 0 && c.bottom > 0, {d.left, d.bottom - e.bottom, d.left + e.left, d.bottom}, {s.left, s.bottom - c.bottom, s.left + c.left, s.bottom}},
      {c.bottom > 0, {d.left + e.left, d.bottom - e.bottom, d.right - e.right, d.bottom}, {s.left + c.left, s.bottom - c.bottom, s.right - c.right, s.bottom}},
      {c.right > 0 && c.bottom > 0, {d.right - e.right, d.bottom - e.bottom, d.right, d.bottom}, {s.right - c.right, s.bottom - c.bottom, s.right, s.bottom}},
  };
  for (const Border& border : borders) {
    if (border.present) Offer(paintRect, NineGridPiece{border.dest, border.source}, draw);
  }
}

}  // namespace ui
