// The text effect of the render layer, on GDI+ paths: the text becomes glyph outlines in a path,
// stroked by concentric pens (widest and outermost first) and filled with a solid colour or a
// tiled diagonal gradient. With letter spacing the effect places the text itself, cluster by
// cluster (ui/render/text_clusters.h), honouring the format's alignment and wrapping within the
// rectangle between clusters, never inside one. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/core/render/text_effect.h"
#include "ui/render/text_clusters.h"

namespace ui {

class TextEffect_GdiPlus : public ITextEffect {
 public:
  // Wider outlines are cut to this many pixels: each pixel of width strokes the whole path once.
  static constexpr int kMaxOutlineWidth = 64;

  void SetGradientText(DWORD color1, DWORD color2, float widthFactor, float heightFactor) override;
  void SetGradientOutline(DWORD color1, DWORD color2, int width, bool gradient) override;
  void SetParam(int spacing) override;
  int GetParam() const override;
  void DrawText(const RECT& rect, const std::wstring& text, DWORD color, Gdiplus::GpGraphics* graphics,
                Gdiplus::GpFont* font, Gdiplus::GpStringFormat* format) override;

  // Entry 0 lies next to the glyphs, the last entry outermost.
  const std::vector<DWORD>& OutlineRamp() const { return outlineRamp_; }
  const std::vector<ClusterLine>& CachedLines() const { return cachedLines_; }
  int SpaceWidth() const { return spaceWidth_; }

 private:
  void AddSpacedText(Gdiplus::GpPath* path, const RECT& rect, const std::wstring& text, int spacing,
                     Gdiplus::GpGraphics* graphics, Gdiplus::GpFont* font, Gdiplus::GpFontFamily* family,
                     Gdiplus::REAL size, Gdiplus::GpStringFormat* format);

  bool outlineOn_ = false;
  std::vector<DWORD> outlineRamp_;
  bool gradientOn_ = false;
  DWORD gradientColor1_ = 0;
  DWORD gradientColor2_ = 0;
  float widthFactor_ = 0.3f;
  float heightFactor_ = 0.3f;
  int spaceWidth_ = -1;  // measured on the first spaced draw
  int spacing_ = 0;
  std::wstring cachedText_;
  std::vector<ClusterLine> cachedLines_;
};

}  // namespace ui
