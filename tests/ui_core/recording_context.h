// A render context that records what a control asks it to draw, in order, with the window
// origin applied, so tests check exact rectangles, colours and fades per layer.
#pragma once

#include <windows.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ui/core/render/bitmap.h"
#include "ui/core/render/brush.h"
#include "ui/core/render/matrix.h"
#include "ui/core/render/path.h"
#include "ui/core/render/pen.h"
#include "ui/core/render/render_context.h"
#include "ui/core/render/text_effect.h"
#include "ui/core/render/render_factory.h"

namespace uitest {

// Gives the edges as left,top,right,bottom, so a rectangle from (5, 300) to (40, 330) reads
// 5,300,40,330. Tests stream it into a failure message to tell which case failed.
inline std::string RectText(const RECT& r) {
  std::ostringstream out;
  out << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  return out.str();
}

// One recorded call. A recorder fills just the fields its kind has, so a color of 0 or a fade of
// 255 can also mean that the call carried no such value.
struct DrawCall {
  // Both arguments have defaults so that a kind without an area can be recorded by name alone:
  // {"unclip"} leaves rect at 0,0,0,0.
  DrawCall(std::string kind = "", RECT where = {}) : what(std::move(kind)), rect(where) {}

  // "color", "image", "line", "rect", "roundrect", "blend", "clip", "roundclip", "unclip",
  // "clearalpha", "restorealpha" (its insets in `source`)
  std::string what;
  RECT rect = {};    // in the context's device coordinates (origin applied)
  DWORD color = 0;
  // Holds the opacity of fills, images and blends, and for the two alpha kinds the alpha value
  // that was passed in.
  int fade = 255;
  // The line thickness of "line", "rect" and "roundrect", not the width of the rectangle.
  int width = 0;
  // Not owned and meant for comparing by address. For "blend" it holds the source HDC cast to this
  // type, so it must not be used as an image there.
  Gdiplus::GpImage* image = nullptr;
  // Stays in the source's own coordinates; the origin is not applied to it.
  RECT source = {};
  // Set instead of color when a fill is asked for by name. The name is kept as given, not looked
  // up.
  std::wstring colorName;
};

// Methods with an empty body leave no trace: text, paths, ellipses, beziers, pen lines and the
// HBITMAP form of DrawImage. An empty call list therefore does not prove that a control drew none
// of these.
class RecordingContext : public ui::IRenderContext {
 public:
  std::vector<DrawCall> calls;
  // The logical point that lands on device 0,0. Calls are converted when they are recorded, so
  // moving it later does not change earlier entries.
  POINT origin = {0, 0};
  int width = 0, height = 0;
  bool transparent = false;
  // Goes up with SetClip and SetRoundClip and down with ClearClip, so it is back at 0 after
  // balanced painting and negative after one clear too many.
  int clipDepth = 0;
  int resizes = 0;

  // Only the drawing calls, without the clip and alpha bookkeeping.
  std::vector<DrawCall> Draws() const {
    std::vector<DrawCall> draws;
    for (const DrawCall& call : calls) {
      // The filter names the kinds to leave out, so a newly added kind counts as drawing unless it
      // is listed here too.
      if (call.what != "clip" && call.what != "roundclip" && call.what != "unclip" && call.what != "clearalpha" &&
          call.what != "restorealpha") {
        draws.push_back(call);
      }
    }
    return draws;
  }

  // With origin (10, 20), the rectangle 15,30,40,50 becomes 5,10,30,30: both corners move and the
  // size stays.
  RECT ToDevice(const RECT& r) const { return RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y}; }
  void Record(DrawCall call) { calls.push_back(std::move(call)); }

  // The context's own address serves as a non-null handle that differs between live contexts. It
  // is not a GDI device context, but when passed to AlphaBlend it shows up in DrawCall::image and
  // identifies the source layer.
  HDC GetDC() override { return reinterpret_cast<HDC>(this); }
  // Returns true and counts only when the size really changes. A new context is 0 by 0, so
  // Resize(0, 0) returns false. Recorded calls survive a resize.
  bool Resize(int w, int h, bool) override {
    if (w == width && h == height) return false;
    width = w;
    height = h;
    ++resizes;
    return true;
  }
  // Leaves the recorded calls in place; a test that wants a fresh list has to empty calls itself.
  void Clear() override {}
  std::unique_ptr<IRenderContext> Clone() override { return nullptr; }
  HBITMAP DetachBitmap() override { return nullptr; }
  void* GetBits() override { return nullptr; }
  int GetWidth() override { return width; }
  int GetHeight() override { return height; }
  void ClearAlpha(const RECT& rect, uint8_t value) override {
    DrawCall call{"clearalpha", ToDevice(rect)};
    call.fade = value;
    Record(call);
  }
  void RestoreAlpha(const RECT& rect, const RECT& insets, uint8_t value) override {
    DrawCall call{"restorealpha", ToDevice(rect)};
    call.source = insets;
    call.fade = value;
    Record(call);
  }
  // The calls of one kind.
  std::vector<DrawCall> Calls(const std::string& what) const {
    std::vector<DrawCall> found;
    for (const DrawCall& call : calls) {
      if (call.what == what) found.push_back(call);
    }
    return found;
  }
  bool IsRenderTransparent() const override { return transparent; }
  // Returns the previous value so that the caller can put it back after painting.
  bool SetRenderTransparent(bool value) override {
    bool old = transparent;
    transparent = value;
    return old;
  }
  // Nothing is saved, and RestoreDC undoes nothing: origin and clipDepth change only through their
  // own methods.
  int SaveDC() override { return 1; }
  void RestoreDC() override {}
  // Adds to the current origin and returns the old one, which the caller can pass to SetWindowOrg
  // to undo the move. An offset of (0, 50) shifts later calls up by 50 in device coordinates.
  POINT OffsetWindowOrg(POINT offset) override {
    POINT old = origin;
    origin.x += offset.x;
    origin.y += offset.y;
    return old;
  }
  POINT SetWindowOrg(POINT value) override {
    POINT old = origin;
    origin = value;
    return old;
  }
  POINT GetOffset() override { return origin; }
  // The clip is noted but not applied, so drawing that falls outside it is still recorded with its
  // full rectangle.
  void SetClip(const RECT& rect) override {
    ++clipDepth;
    Record({"clip", ToDevice(rect)});
  }
  void SetRoundClip(const RECT& rect, int, int) override {
    ++clipDepth;
    Record({"roundclip", ToDevice(rect)});
  }
  void ClearClip() override {
    --clipDepth;
    Record({"unclip"});
  }
  // Reports success but records nothing, so plain blits do not appear in calls.
  bool BitBlt(int, int, int, int, HDC, int, int, DWORD) override { return true; }
  bool AlphaBlend(int x, int y, int w, int h, HDC source, int sx, int sy, int, int, uint8_t alpha) override {
    DrawCall call{"blend", ToDevice(RECT{x, y, x + w, y + h})};
    call.fade = alpha;
    // The source area is built from the destination size: w 100 and h 50 read from (5, 0) give
    // 5,0,105,50. The separate source width and height are not recorded.
    call.source = RECT{sx, sy, sx + w, sy + h};
    call.image = reinterpret_cast<Gdiplus::GpImage*>(source);
    Record(call);
    return true;
  }
  void DrawImage(const RECT&, HBITMAP, bool, const RECT&, const RECT&, const RECT&, uint8_t, bool, bool) override {}
  void DrawImageGdiPlus(const RECT&, Gdiplus::GpImage* image, const RECT& dest, const RECT& source, const RECT&,
                        uint8_t fade, bool, bool) override {
    DrawCall call{"image", ToDevice(dest)};
    call.image = image;
    call.source = source;
    call.fade = fade;
    Record(call);
  }
  void DrawColorByName(const RECT& rect, const std::wstring& name, uint8_t fade) override {
    // An empty name means no colour, so no call appears for it.
    if (name.empty()) return;
    DrawCall call{"color", ToDevice(rect)};
    call.colorName = name;
    call.fade = fade;
    Record(call);
  }
  void DrawColor(const RECT& rect, DWORD color, uint8_t fade) override {
    DrawCall call{"color", ToDevice(rect)};
    call.color = color;
    call.fade = fade;
    Record(call);
  }
  void DrawLineWithPen(const ui::IPen*, int, int, int, int) override {}
  void DrawLine(const RECT& points, int w, DWORD color) override {
    DrawCall call{"line", ToDevice(points)};
    call.width = w;
    call.color = color;
    Record(call);
  }
  void DrawBezier(const ui::IPen*, int, int, int, int, int, int, int, int) override {}
  void DrawRect(const RECT& rect, int w, DWORD color) override {
    DrawCall call{"rect", ToDevice(rect)};
    call.width = w;
    call.color = color;
    Record(call);
  }
  // The corner size is not recorded; a test can check the area, thickness and colour only.
  void DrawRoundRect(const RECT& rect, const SIZE&, int w, DWORD color) override {
    DrawCall call{"roundrect", ToDevice(rect)};
    call.width = w;
    call.color = color;
    Record(call);
  }
  void DrawText(const RECT&, const std::wstring&, DWORD, const std::wstring&, UINT, uint8_t, bool) override {}
  void DrawTextWithEffect(const RECT&, const std::wstring&, DWORD, const std::wstring&, UINT, ui::ITextEffect*,
                          bool) override {}
  void DrawEllipse(const RECT&, int, DWORD) override {}
  void FillEllipse(const RECT&, DWORD) override {}
  // Text measures as an empty rectangle, so layout tested with this context gets no extent from
  // its text.
  RECT MeasureText(const std::wstring&, const std::wstring&, UINT, int) override { return RECT{}; }
  RECT MeasureTextWithEffect(const std::wstring&, const std::wstring&, UINT, int) override { return RECT{}; }
  void DrawPath(const ui::IPath*, const ui::IPen*) override {}
  void FillPath(const ui::IPath*, const ui::IBrush*) override {}
};

// Hands out recording contexts and remembers them (they belong to the controls).
class RecordingFactory : public ui::IRenderFactory {
 public:
  // Plain pointers without ownership. An entry is not removed when its context is destroyed, so
  // use it only while the owning control keeps that context.
  std::vector<RecordingContext*> made;

  std::unique_ptr<ui::IPen> CreatePen(DWORD, int) override { return nullptr; }
  std::unique_ptr<ui::IBrush> CreateTextureBrush(HBITMAP) override { return nullptr; }
  std::unique_ptr<ui::IBrush> CreateSolidBrush(DWORD) override { return nullptr; }
  std::unique_ptr<ui::IMatrix> CreateMatrix() override { return nullptr; }
  std::unique_ptr<ui::IPath> CreatePath() override { return nullptr; }
  std::unique_ptr<ui::IBitmap> CreateBitmap() override { return nullptr; }
  std::unique_ptr<ui::IRenderContext> CreateRenderContext() override {
    auto context = std::make_unique<RecordingContext>();
    // The address is noted before ownership passes to the caller; moving the unique_ptr does not
    // move the object, so the pointer still fits.
    made.push_back(context.get());
    return context;
  }
  std::unique_ptr<ui::ITextEffect> CreateTextEffect() override { return nullptr; }
};

}  // namespace uitest
