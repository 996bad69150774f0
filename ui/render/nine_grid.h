// The geometry of a nine-grid image draw, shared by the GDI and the GDI+ draws: the middle
// (stretched, or tiled without scaling) and the eight border pieces, each with its destination
// and source rectangle. Pieces whose destination misses the paint rectangle are skipped, and
// so are pieces with no extent: a middle whose source has no width or height on a tiled axis
// draws nothing rather than dividing by it.
#pragma once

#include <windows.h>

#include <functional>

namespace ui {

struct NineGridPiece {
  RECT dest;
  RECT source;
};

// Calls `draw` for each piece in drawing order. `corners` are insets in source pixels; the
// destination insets are those scaled by the DPI scale.
void ForEachNineGridPiece(const RECT& paintRect, const RECT& dest, const RECT& source, const RECT& corners,
                          bool xTiled, bool yTiled, const std::function<void(const NineGridPiece&)>& draw);

}  // namespace ui
