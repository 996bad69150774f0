// The render context over GDI and GDI+: a memory DC holding a 32-bit DIB section. Every GDI+
// operation makes a graphics object on the DC for that one call and deletes it before it
// returns, so GDI and GDI+ drawing mix freely and the context keeps no hidden drawing state.
#pragma once

#include <string_view>

#include "ui/core/render/render_context.h"
#include "ui/render/gdi_bitmap.h"
#include "ui/render/gdi_clip.h"
#include "ui/render/gdiplus_handles.h"

namespace ui {

class RenderContext_GdiPlus : public IRenderContext {
 public:
  RenderContext_GdiPlus();
  ~RenderContext_GdiPlus() override;
  RenderContext_GdiPlus(const RenderContext_GdiPlus&) = delete;
  RenderContext_GdiPlus& operator=(const RenderContext_GdiPlus&) = delete;

  HDC GetDC() override;
  bool Resize(int width, int height, bool flip = true) override;
  void Clear() override;
  std::unique_ptr<IRenderContext> Clone() override;
  HBITMAP DetachBitmap() override;
  void* GetBits() override;
  int GetWidth() override;
  int GetHeight() override;
  void ClearAlpha(const RECT& rect, uint8_t value) override;
  void RestoreAlpha(const RECT& rect, const RECT& cornerInsets, uint8_t key) override;
  bool IsRenderTransparent() const override;
  bool SetRenderTransparent(bool transparent) override;
  int SaveDC() override;
  void RestoreDC() override;
  POINT OffsetWindowOrg(POINT offset) override;
  POINT SetWindowOrg(POINT origin) override;
  POINT GetOffset() override;
  void SetClip(const RECT& rect) override;
  void SetRoundClip(const RECT& rect, int cornerWidth, int cornerHeight) override;
  void ClearClip() override;
  bool BitBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop = SRCCOPY) override;
  bool AlphaBlend(int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, uint8_t alpha = 255) override;
  void DrawImage(const RECT& paintRect, HBITMAP bitmap, bool hasAlpha, const RECT& dest, const RECT& source,
                 const RECT& corners, uint8_t fade = 255, bool xTiled = false, bool yTiled = false) override;
  void DrawImageGdiPlus(const RECT& paintRect, Gdiplus::GpImage* image, const RECT& dest, const RECT& source,
                        const RECT& corners, uint8_t fade = 255, bool xTiled = false, bool yTiled = false) override;
  void DrawColorByName(const RECT& rect, const std::wstring& colorName, uint8_t fade = 255) override;
  void DrawColor(const RECT& rect, DWORD color, uint8_t fade = 255) override;
  void DrawLineWithPen(const IPen* pen, int x1, int y1, int x2, int y2) override;
  void DrawLine(const RECT& points, int width, DWORD color) override;
  void DrawBezier(const IPen* pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void DrawRect(const RECT& rect, int width, DWORD color) override;
  void DrawRoundRect(const RECT& rect, const SIZE& corner, int width, DWORD color) override;
  void DrawText(const RECT& rect, const std::wstring& text, DWORD color, const std::wstring& fontId, UINT style,
                uint8_t fade = 255, bool lineLimit = false) override;
  void DrawTextWithEffect(const RECT& rect, const std::wstring& text, DWORD color, const std::wstring& fontId,
                          UINT style, ITextEffect* effect, bool lineLimit = false) override;
  void DrawEllipse(const RECT& rect, int width, DWORD color) override;
  void FillEllipse(const RECT& rect, DWORD color) override;
  RECT MeasureText(const std::wstring& text, const std::wstring& fontId, UINT style, int widthLimit = -1) override;
  RECT MeasureTextWithEffect(const std::wstring& text, const std::wstring& fontId, UINT style,
                             int widthLimit = -1) override;
  void DrawPath(const IPath* path, const IPen* pen) override;
  void FillPath(const IPath* path, const IBrush* brush) override;

  // The last status a GDI+ call of this context failed with; Ok while none did.
  Gdiplus::GpStatus LastStatus() const { return lastStatus_; }

 private:
  // A graphics object on the memory DC for one call, smoothed when asked.
  GdiplusPtr<Gdiplus::GpGraphics> NewGraphics(Gdiplus::SmoothingMode smoothing = Gdiplus::SmoothingModeDefault);
  GdiplusPtr<Gdiplus::GpPen> NewPen(DWORD color, int width);
  GdiplusPtr<Gdiplus::GpSolidFill> NewSolidBrush(DWORD color);
  // A clone of the generic typographic format, with the flags, alignment and trimming of the
  // DrawText style bits, and the reading direction of the interface for this text.
  GdiplusPtr<Gdiplus::GpStringFormat> FormatFor(UINT style, bool lineLimit, std::wstring_view text);
  RECT MeasureWithFont(const std::wstring& text, Gdiplus::GpFont* font, UINT style, int widthLimit);
  void Record(Gdiplus::GpStatus status) {
    if (status != Gdiplus::Ok) lastStatus_ = status;
  }

  HDC dc_ = nullptr;
  int savedDc_ = 0;
  HGDIOBJ previousBitmap_ = nullptr;
  bool renderTransparent_ = false;
  GdiClip clip_;
  GdiBitmap bitmap_;
  Gdiplus::GpStatus lastStatus_ = Gdiplus::Ok;
};

}  // namespace ui
