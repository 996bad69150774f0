// How a control paints itself: the layer step (alpha, own bitmap, clip, offset) and its parts
// in fixed order: background colour, background image, state colour, state image, text,
// border.
#include <algorithm>

#include "ui/core/control.h"
#include "ui/core/render/auto_clip.h"
#include "ui/core/render/render_factory.h"
#include "ui/core/text_direction.h"
#include "ui/core/ui_globals.h"
#include "ui/core/window.h"

namespace ui {

IRenderContext* Control::CacheRenderContext() {
  if (!cacheContext && UiGlobals::renderFactory) cacheContext = UiGlobals::renderFactory->CreateRenderContext();
  return cacheContext.get();
}

void Control::PaintLayer(IRenderContext* context, const RECT& dirty) {
  if (alpha == 0) return;
  const RECT visible = IntersectRects(dirty, position);
  if (IsRectEmpty(visible)) return;
  if (alpha != 255) {
    PaintThroughOwnContext(context, dirty, visible, false);
    return;
  }
  if (useCache) {
    PaintThroughOwnContext(context, dirty, visible, true);
    return;
  }
  const bool roundClip = borderRound.cx > 0 || borderRound.cy > 0;
  AutoClip clip(context, position, clipToPosition);
  AutoClip round(context, position, borderRound.cx, borderRound.cy, roundClip);
  POINT old = context->OffsetWindowOrg(renderOffset);
  Paint(context, dirty);
  PaintChildren(context, dirty);
  context->SetWindowOrg(old);
}

// Paints the control's own parts into its own bitmap and blends that onto `context`: every
// time for a translucent control (the bitmap is then dropped), or kept between paints and
// repainted only when invalidated or resized for a cached one. A translucent control's
// children are painted into its bitmap too, so the whole subtree fades as one picture; a
// cached control's children are painted over it afterwards.
void Control::PaintThroughOwnContext(IRenderContext* context, const RECT& dirty, const RECT& visible, bool keep) {
  IRenderContext* own = CacheRenderContext();
  if (!own) return;
  const int width = position.right - position.left;
  const int height = position.bottom - position.top;
  if (own->Resize(width, height, true)) cacheDirty = true;
  if (cacheDirty) {
    own->Clear();
    const RECT local{0, 0, width, height};
    const bool roundClip = borderRound.cx > 0 || borderRound.cy > 0;
    AutoClip clip(own, local, clipToPosition);
    AutoClip round(own, local, borderRound.cx, borderRound.cy, roundClip);
    const bool wasTransparent = context->SetRenderTransparent(true);
    POINT old = own->OffsetWindowOrg(POINT{position.left + renderOffset.x, position.top + renderOffset.y});
    Paint(own, position);
    if (!keep) PaintChildren(own, position);
    own->SetWindowOrg(old);
    context->SetRenderTransparent(wasTransparent);
    cacheDirty = false;
  }
  context->AlphaBlend(visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top, own->GetDC(),
                      visible.left - position.left, visible.top - position.top, visible.right - visible.left,
                      visible.bottom - visible.top, keep ? 255 : static_cast<uint8_t>(alpha & 0xFF));
  if (keep) {
    PaintChildren(context, dirty);
  } else {
    cacheContext.reset();
  }
}

void Control::Paint(IRenderContext* context, const RECT& dirty) {
  paintRect = IntersectRects(dirty, position);
  if (IsRectEmpty(paintRect)) return;
  PaintBkColor(context);
  PaintBkImage(context);
  PaintStateColor(context);
  PaintStateImage(context);
  PaintText(context);
  PaintBorder(context);
}

void Control::PaintChildren(IRenderContext*, const RECT&) {}

void Control::PaintBkColor(IRenderContext* context) {
  if (bkColor.empty()) return;
  const DWORD color = UiGlobals::ColorByName(bkColor);
  if (color == 0) return;
  // An opaque colour needs only the part being painted; a translucent one is laid over the
  // whole control so that repainting a part never darkens it twice.
  context->DrawColor(color >= 0xFF000000 ? paintRect : position, color, 255);
}

void Control::PaintBkImage(IRenderContext* context) { DrawImage(context, bkImage); }

void Control::PaintStateColor(IRenderContext* context) { stateColors.Paint(context, paintRect, state); }

void Control::PaintStateImage(IRenderContext* context) {
  if (StateImageSet* group = stateImages.Group(0)) group->Paint(context, state, L"");
  if (StateImageSet* group = stateImages.Group(1)) group->Paint(context, state, L"");
}

void Control::PaintText(IRenderContext*) {}

void Control::PaintBorder(IRenderContext* context) {
  if (borderColor.empty()) return;
  const DWORD color = UiGlobals::ColorByName(borderColor);
  if (color == 0) return;
  const RECT& p = position;
  const RECT& s = sideBorderSizes;
  if (s.left > 0 || s.top > 0 || s.right > 0 || s.bottom > 0) {
    if (s.left > 0) {
      const LONG x = p.left + s.left / 2;
      context->DrawLine(RECT{x, p.top, x, s.left == 1 ? p.bottom - 1 : p.bottom}, s.left, color);
    }
    if (s.top > 0) {
      const LONG y = p.top + s.top / 2;
      context->DrawLine(RECT{p.left, y, s.top == 1 ? p.right - 1 : p.right, y}, s.top, color);
    }
    if (s.right > 0) {
      const LONG x = p.right - (s.right + 1) / 2;
      context->DrawLine(RECT{x, p.top, x, s.right == 1 ? p.bottom - 1 : p.bottom}, s.right, color);
    }
    if (s.bottom > 0) {
      const LONG y = p.bottom - (s.bottom + 1) / 2;
      context->DrawLine(RECT{p.left, y, s.bottom == 1 ? p.right - 1 : p.right, y}, s.bottom, color);
    }
    return;
  }
  if (borderSize <= 0) return;
  const int32_t half = borderSize / 2;
  const int32_t farInset = half + (borderSize % 2);
  const RECT rect{p.left + half, p.top + half, p.right - farInset, p.bottom - farInset};
  if (borderRound.cx > 0 || borderRound.cy > 0) {
    context->DrawRoundRect(rect, borderRound, borderSize, color);
  } else {
    context->DrawRect(rect, borderSize, color);
  }
}

bool Control::IsMirrored() const { return mirroredForRightToLeft && IsRightToLeftUi(); }

bool Control::DrawImage(IRenderContext* context, ImageRef& image, const std::wstring& modify, int32_t fade) {
  if (image.spec.imageName.empty()) return false;
  EnsureImageLoaded(image);
  if (!image.data) {
    // Not loadable: forget the name so later paints skip it until it is set anew.
    image.spec.Reset();
    return false;
  }
  ImageSpec spec = image.spec;
  if (!modify.empty()) spec.Parse(modify);
  RECT dest = position;
  if (spec.HasDestination()) {
    dest = RECT{position.left + spec.destination.left, position.top + spec.destination.top,
                position.left + spec.destination.right, position.top + spec.destination.bottom};
    if (IsMirrored()) {
      dest.left = position.right - spec.destination.right;
      dest.right = position.right - spec.destination.left;
    }
  }
  RECT source = spec.HasSource() ? spec.source : RECT{0, 0, image.data->width, image.data->height};
  if (bkImage.HasFrames(2) && gifAutoPlay && !bkImage.playing) {
    PlayGif();
    return true;
  }
  const size_t frame = static_cast<size_t>(std::max(image.currentFrame, 0));
  if (frame >= image.data->frameImages.size()) return false;
  const uint8_t opacity = fade == -1 ? spec.fade : static_cast<uint8_t>(fade);
  context->DrawImageGdiPlus(paintRect, image.data->frameImages[frame], dest, source, spec.corner, opacity, spec.xTiled,
                            spec.yTiled);
  return true;
}

}  // namespace ui
