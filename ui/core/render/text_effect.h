// A text effect draws a label's text as filled glyph outlines: concentric outlines (optionally
// a gradient), a solid or gradient fill, and letter spacing. IRenderContext::DrawTextWithEffect
// prepares the GDI+ graphics, font and format and calls DrawText.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>

#include "base/weak_callback.h"

namespace ui {

class ITextEffect : public zbase::SupportWeakCallback {
 public:
  virtual ~ITextEffect() = default;

  virtual void SetGradientText(DWORD color1, DWORD color2, float widthFactor, float heightFactor) = 0;
  virtual void SetGradientOutline(DWORD color1, DWORD color2, int width, bool gradient) = 0;
  // Letter spacing in pixels.
  virtual void SetParam(int spacing) = 0;
  virtual int GetParam() const = 0;
  // `format` may be null.
  virtual void DrawText(const RECT& rect, const std::wstring& text, DWORD color, Gdiplus::GpGraphics* graphics,
                        Gdiplus::GpFont* font, Gdiplus::GpStringFormat* format) = 0;
};

}  // namespace ui
