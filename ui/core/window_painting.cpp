// How a window puts its control tree on the screen: the layout deferred to paint time, one
// off-screen render context painted over the update rectangle, and the present (the whole
// surface with the window alpha for a layered window, the update rectangle otherwise).
#include <algorithm>

#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/core/layout.h"
#include "ui/core/render/auto_clip.h"
#include "ui/core/render/render_context.h"
#include "ui/core/window.h"

namespace ui {
namespace {

// What an auto-sized root is measured against: no limit in practice.
constexpr SIZE kUnlimitedSize = {99999, 99999};

// ArrangeTree searches with this again after each match, so a match must lose its flag or it is
// found once more.
Control* NeedsArrangeVisitor(Control* control, void*) { return control->needsArrange ? control : nullptr; }

RECT ClientRect(HWND hwnd) {
  RECT client = {};
  GetClientRect(hwnd, &client);
  return client;
}

// The origin can be negative: with a 1920 pixel wide monitor to the left of the primary one, left
// is -1920.
RECT VirtualScreen() {
  const LONG left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const LONG top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace

// The maximum is applied last and so wins over the minimum: a measured width of 500 with minWidth
// 600 and maxWidth 400 gives 400.
SIZE Window::RootAutoSize() const {
  const SIZE measured = root_->MeasureSize(kUnlimitedSize);
  LONG width = std::max<LONG>(measured.cx, root_->minWidth);
  if (root_->maxWidth >= 0) width = std::min<LONG>(width, root_->maxWidth);
  LONG height = std::max<LONG>(measured.cy, root_->minHeight);
  // A "stretch" or "auto" maximum (negative) limits nothing, for the height as for the width.
  if (root_->maxHeight >= 0) height = std::min<LONG>(height, root_->maxHeight);
  return SIZE{width, height};
}

// Keeps at most one posted paint outstanding. The flag is set only when the post succeeded, so a
// failed post can be tried again; PaintWindow clears it.
void Window::PostLayeredPaint() {
  if (!layered_ || !hwnd_ || layeredPaintPosted_) return;
  layeredPaintPosted_ = PostMessageW(hwnd_, WM_PAINT, 0, 0) != FALSE;
}

void Window::PaintWindow() {
  layeredPaintPosted_ = false;  // what is invalidated from here on needs a paint of its own
  // Asked twice, because MoveWindow below sends its size messages before it returns and their
  // handlers may change the answer.
  const auto paintable = [this] { return !IsIconic(hwnd_) && root_ && renderContext_; };
  if (paintable() && layoutNeeded_ && root_->needsArrange &&
      (root_->fixedWidth == kSizeAuto || root_->fixedHeight == kSizeAuto)) {
    const SIZE size = RootAutoSize();
    RECT window = {};
    GetWindowRect(hwnd_, &window);
    MoveWindow(hwnd_, window.left, window.top, size.cx, size.cy, TRUE);
  }
  // BeginPaint and EndPaint validate the update region even though nothing is drawn; otherwise the
  // system would keep generating WM_PAINT.
  if (!paintable()) {
    PAINTSTRUCT paint = {};
    BeginPaint(hwnd_, &paint);
    EndPaint(hwnd_, &paint);
    return;
  }

  RECT update = {};
  // Must be read before BeginPaint, which empties the update region. A pending fade-in goes on
  // even with nothing to update.
  if (!GetUpdateRect(hwnd_, &update, FALSE) && !fadeIn_) return;
  if (layered_) ExtendUpdateOffScreen(update);

  PAINTSTRUCT paint = {};
  BeginPaint(hwnd_, &paint);

  RECT client = ClientRect(hwnd_);
  if (layoutNeeded_) {
    // Cleared before arranging, so that a layout requested meanwhile stays pending for the next
    // paint.
    layoutNeeded_ = false;
    if (!IsRectEmpty(client)) ArrangeTree(client);
  }
  if (fadeIn_) {
    fadeIn_ = false;
    FadeInRoot();
  }
  // Arranging and the fade have run since the last check, so the root is tested again; this exit
  // still has to pair BeginPaint with EndPaint.
  if (!root_) {
    EndPaint(hwnd_, &paint);
    return;
  }

  client = ClientRect(hwnd_);
  if (renderContext_->Resize(client.right - client.left, client.bottom - client.top, true)) {
    renderContext_->SetRenderTransparent(!shadow_.attached);
    update = client;
  }
  if (layered_) renderContext_->ClearAlpha(update, 0);
  {
    AutoClip clip(renderContext_.get(), update);
    // Not PaintLayer: the root's own alpha belongs to the window's fade, not to the pixels.
    root_->Paint(renderContext_.get(), update);
    root_->PaintChildren(renderContext_.get(), update);
    if (layered_) RestoreAlphaAfterGdi(update);
    Present(update, client);
  }
  EndPaint(hwnd_, &paint);
}

// The system clips the update region to the screen, so a part of the window beyond the edge is
// never reported, yet a layered present shows the whole surface. Where the update rectangle
// touches a screen edge that the window crosses, it is stretched to the client edge. With the
// screen starting at 0 and both window and client at -100, an update.left of 100 lands on 0 and
// becomes client.left.
void Window::ExtendUpdateOffScreen(RECT& update) const {
  RECT window = {};
  GetWindowRect(hwnd_, &window);
  POINT origin = {0, 0};
  ClientToScreen(hwnd_, &origin);
  const RECT screen = VirtualScreen();
  const RECT client = ClientRect(hwnd_);
  if (window.left < screen.left && update.left + origin.x == screen.left) update.left = client.left;
  if (window.top < screen.top && update.top + origin.y == screen.top) update.top = client.top;
  if (window.right > screen.right && update.right + origin.x == screen.right) update.right = client.right;
  if (window.bottom > screen.bottom && update.bottom + origin.y == screen.bottom) update.bottom = client.bottom;
}

// Lets the Tab key work with current positions without waiting for a paint. As the flag is then
// clear, PaintWindow will not arrange again, so the root is invalidated here to show the result.
void Window::ArrangePendingLayout() {
  if (!layoutNeeded_ || !root_) return;
  const RECT client = ClientRect(hwnd_);
  // An empty client leaves the flag set, so the layout stays pending.
  if (IsRectEmpty(client)) return;
  layoutNeeded_ = false;
  ArrangeTree(client);
  root_->Invalidate();
}

void Window::ArrangeTree(const RECT& client) {
  if (root_->needsArrange) {
    root_->SetPosition(client);
    return;
  }
  // Each search starts again from the root, since arranging one control may change the flags of
  // others. Hidden controls are not visited and keep their flag.
  while (Control* control = root_->FindMatching(&NeedsArrangeVisitor, nullptr, kFindVisible | kFindMeFirst)) {
    control->SetPosition(control->GetPosition());
    // A control arranged once is done, even one whose own SetPosition keeps the flag.
    control->needsArrange = false;
  }
}

// GDI drawing typically leaves zero alpha in a 32-bit surface, which a layered window would show
// as transparent. This therefore runs after the tree is painted and before Present. The first case
// that applies decides the area: an attached shadow, then the corner insets, then the former size
// of an expanded dialog.
void Window::RestoreAlphaAfterGdi(const RECT& update) {
  Box* box = dynamic_cast<Box*>(root_);
  const RECT& corner = sizes_.alphaFixCorner;
  if (shadow_.attached) {
    if (!box) return;
    RECT padding = box->GetLayout()->GetPadding();
    padding.left += 1;
    padding.top += 1;
    padding.right += 1;
    padding.bottom += 1;
    renderContext_->RestoreAlpha(IntersectRects(update, box->GetContentRect()), padding, 0);
    return;
  }
  // One positive inset is enough. Insets of 5 turn a content of (0, 0, 300, 200) into (5, 5, 295,
  // 195) before it is cut to the update rectangle.
  if (corner.left > 0 || corner.top > 0 || corner.right > 0 || corner.bottom > 0) {
    RECT content = box ? box->GetContentRect() : root_->GetPosition();
    content.left += corner.left;
    content.top += corner.top;
    content.right -= corner.right;
    content.bottom -= corner.bottom;
    renderContext_->RestoreAlpha(IntersectRects(update, content), RECT{0, 0, 0, 0}, 0);
    return;
  }
  const SIZE previous = sizes_.previousInitial;
  if (previous.cx < 1 || previous.cy < 1) return;
  // An expanded dialog: the content of its former size, centred, minus the edging.
  RECT window = {};
  GetWindowRect(hwnd_, &window);
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  const RECT& edging = sizes_.edging;
  // For a 600x400 window, a former size of 400x300 and an edging of 4 on each side, this gives
  // (104, 54, 496, 346).
  const RECT content{edging.left + width / 2 - previous.cx / 2, edging.top + height / 2 - previous.cy / 2,
                     previous.cx / 2 + width / 2 - edging.right, previous.cy / 2 + height / 2 - edging.bottom};
  renderContext_->RestoreAlpha(content, RECT{0, 0, 0, 0}, 0);
}

void Window::Present(const RECT& update, const RECT& client) {
  HDC source = renderContext_->GetDC();
  if (layered_) {
    RECT window = {};
    GetWindowRect(hwnd_, &window);
    POINT destination{window.left, window.top};
    SIZE size{client.right - client.left, client.bottom - client.top};
    POINT origin{0, 0};
    // The window alpha scales the alpha of each pixel: at 128 an opaque pixel shows at about half
    // strength. The cast keeps only the low byte, so windowAlpha_ has to stay within 0 to 255.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(windowAlpha_), AC_SRC_ALPHA};
    UpdateLayeredWindow(hwnd_, nullptr, &destination, &size, source, &origin, 0, &blend, ULW_ALPHA);
    return;
  }
  BitBlt(paintDc_, update.left, update.top, update.right - update.left, update.bottom - update.top, source, update.left,
         update.top, SRCCOPY);
}

// The invalidation is needed as well as the post: with an empty update rectangle PaintWindow
// returns before Present, and the new alpha would not reach the screen.
void Window::OnFadeFrame(int32_t alpha) {
  if (!root_) return;
  windowAlpha_ = alpha;
  const RECT area = root_->GetPosition();
  InvalidateRect(hwnd_, &area, FALSE);
  PostLayeredPaint();
}

}  // namespace ui
