// The drawing surface through which every control and window paints: a memory device context
// holding a 32-bit DIB section, with a window origin and a stack of clips. Rectangles are in
// logical coordinates (the window origin applies), right and bottom exclusive; colours are
// ARGB; a fade is an alpha byte that scales opacity (255 leaves it unchanged). Text styles are
// the DrawText bits DT_CENTER, DT_RIGHT, DT_VCENTER, DT_BOTTOM, DT_SINGLELINE, DT_NOCLIP and
// DT_END_ELLIPSIS; fonts are font ids of UiGlobals::FontById, colour names those of
// UiGlobals::ColorByName.
//
// UI thread only. Created by IRenderFactory::CreateRenderContext; the caller owns it.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/weak_callback.h"

namespace ui {

class IBrush;
class IPath;
class IPen;
class ITextEffect;

// The DrawText style bits a render context reads; every other bit is ignored.
inline constexpr UINT kTextCenter = 0x0001;        // DT_CENTER
inline constexpr UINT kTextRight = 0x0002;         // DT_RIGHT
inline constexpr UINT kTextVCenter = 0x0004;       // DT_VCENTER
inline constexpr UINT kTextBottom = 0x0008;        // DT_BOTTOM
inline constexpr UINT kTextSingleLine = 0x0020;    // DT_SINGLELINE
inline constexpr UINT kTextNoClip = 0x0100;        // DT_NOCLIP
inline constexpr UINT kTextEndEllipsis = 0x8000;   // DT_END_ELLIPSIS

class IRenderContext : public zbase::SupportWeakCallback {
 public:
  virtual ~IRenderContext() = default;

  // The memory DC with the surface's bitmap selected.
  virtual HDC GetDC() = 0;
  // False when the surface already has this size (its pixels stay); otherwise a new
  // zero-filled surface, and whether it could be made. `flip` true makes it top-down.
  virtual bool Resize(int width, int height, bool flip = true) = 0;
  // Every byte of the surface to 0 (transparent black).
  virtual void Clear() = 0;
  // A new context of the same size holding a copy of this surface.
  virtual std::unique_ptr<IRenderContext> Clone() = 0;
  // Hands the surface's bitmap to the caller (null when there is none); the context is empty
  // afterwards and the next Resize makes a new surface.
  virtual HBITMAP DetachBitmap() = 0;
  virtual void* GetBits() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  // The alpha passes around GDI drawing for layered windows (see IBitmap).
  virtual void ClearAlpha(const RECT& rect, uint8_t value) = 0;
  virtual void RestoreAlpha(const RECT& rect, const RECT& cornerInsets, uint8_t key) = 0;
  // Read by DrawImage only: an opaque image is then never drawn with a plain stretch copy.
  virtual bool IsRenderTransparent() const = 0;
  // Returns the previous value.
  virtual bool SetRenderTransparent(bool transparent) = 0;
  // A single-level save of the DC's state: RestoreDC returns to the last SaveDC.
  virtual int SaveDC() = 0;
  virtual void RestoreDC() = 0;
  // Window origin: both return the previous origin.
  virtual POINT OffsetWindowOrg(POINT offset) = 0;
  virtual POINT SetWindowOrg(POINT origin) = 0;
  virtual POINT GetOffset() = 0;
  // Clips nest: each Set pushes, each ClearClip pops the most recent one.
  virtual void SetClip(const RECT& rect) = 0;
  virtual void SetRoundClip(const RECT& rect, int cornerWidth, int cornerHeight) = 0;
  virtual void ClearClip() = 0;
  virtual bool BitBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                      DWORD rop = SRCCOPY) = 0;
  // Premultiplied source-over with `alpha` as constant alpha.
  virtual bool AlphaBlend(int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                          int sourceWidth, int sourceHeight, uint8_t alpha = 255) = 0;
  // Nine-grid draw of `source` of the bitmap into `dest`: the corners (insets in source
  // pixels, DPI-scaled in the destination) unstretched, the edges and the middle stretched, or
  // the middle tiled. Nothing when `dest` misses `paintRect`.
  virtual void DrawImage(const RECT& paintRect, HBITMAP bitmap, bool hasAlpha, const RECT& dest,
                         const RECT& source, const RECT& corners, uint8_t fade = 255, bool xTiled = false,
                         bool yTiled = false) = 0;
  // The same nine-grid draw with GDI+, from one frame of a decoded image.
  virtual void DrawImageGdiPlus(const RECT& paintRect, Gdiplus::GpImage* image, const RECT& dest,
                                const RECT& source, const RECT& corners, uint8_t fade = 255, bool xTiled = false,
                                bool yTiled = false) = 0;
  // Nothing for an empty name; an unknown name is colour 0 (transparent).
  virtual void DrawColorByName(const RECT& rect, const std::wstring& colorName, uint8_t fade = 255) = 0;
  virtual void DrawColor(const RECT& rect, DWORD color, uint8_t fade = 255) = 0;
  virtual void DrawLineWithPen(const IPen* pen, int x1, int y1, int x2, int y2) = 0;
  // A line from (left, top) to (right, bottom) of `points`.
  virtual void DrawLine(const RECT& points, int width, DWORD color) = 0;
  virtual void DrawBezier(const IPen* pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
  virtual void DrawRect(const RECT& rect, int width, DWORD color) = 0;
  virtual void DrawRoundRect(const RECT& rect, const SIZE& corner, int width, DWORD color) = 0;
  virtual void DrawText(const RECT& rect, const std::wstring& text, DWORD color, const std::wstring& fontId,
                        UINT style, uint8_t fade = 255, bool lineLimit = false) = 0;
  virtual void DrawTextWithEffect(const RECT& rect, const std::wstring& text, DWORD color,
                                  const std::wstring& fontId, UINT style, ITextEffect* effect,
                                  bool lineLimit = false) = 0;
  virtual void DrawEllipse(const RECT& rect, int width, DWORD color) = 0;
  virtual void FillEllipse(const RECT& rect, DWORD color) = 0;
  // The box the text takes: no limit for a width limit of -1; with DT_SINGLELINE never
  // wrapped. Right and bottom include one extra pixel.
  virtual RECT MeasureText(const std::wstring& text, const std::wstring& fontId, UINT style,
                           int widthLimit = -1) = 0;
  // The same box for text drawn by DrawTextWithEffect, which draws the font's bold face.
  virtual RECT MeasureTextWithEffect(const std::wstring& text, const std::wstring& fontId, UINT style,
                                     int widthLimit = -1) = 0;
  virtual void DrawPath(const IPath* path, const IPen* pen) = 0;
  virtual void FillPath(const IPath* path, const IBrush* brush) = 0;
};

}  // namespace ui
