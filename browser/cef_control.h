// The browser control for windowless rendering: the library draws each page into a pixel
// buffer, the control keeps the frames in two memory device contexts (the page view and the
// pop-up widget a page opens, such as the open list of a drop-down box) and copies them into
// the window whenever it paints. Input goes the other way: the control filters its window's
// messages and turns mouse, wheel, key, cursor and capture messages into the library's input
// events; focus and visibility changes follow as well.
//
// Threads: everything on kMainThreadId; the frames are posted there by the handler, which
// reuses its buffer for the next frame, so a frame is copied out at once.
#pragma once

#include <windows.h>

#include "browser/cef_control_base.h"
#include "ui/core/window.h"

namespace zav_comp {

// A memory device context with a top-down 32-bit DIB section selected into it.
struct BufferDC {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  BITMAP description = {};
  int32_t width = 0;
  int32_t height = 0;
  bool valid = false;

  // Releases what the buffer holds and makes a zero-filled one of that size compatible with
  // `compatible`; false (and an invalid buffer) without a DC or with an empty size.
  bool Init(HDC compatible, int32_t width, int32_t height);
  void Release();
  bool Usable() const { return valid && dc && bitmap; }
};

// The library's event flags of a mouse message's key state, and of a key message.
uint32_t MouseEventFlags(WPARAM wParam);
uint32_t KeyEventFlags(WPARAM virtualKey, LPARAM lParam);

class CefControl : public CefControlBase, public ui::IUIMessageFilter {
 public:
  CefControl() = default;
  ~CefControl() override;

  void SetOwner(ui::Window* window, ui::Box* parent, bool initialize) override;
  void Initialize() override;
  void SetPosition(const RECT& rect) override;
  void SetVisibleAnimated(bool visible) override;
  void SetInternalVisible(bool visible) override;
  void Paint(ui::IRenderContext* context, const RECT& dirty) override;
  void HandleEvent(ui::EventArgs& event) override;

  bool OpenDevTools(ui::Control* view) override;
  void DoCreateBrowser() override;

  void HandlePaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type,
                   const CefRenderHandler::RectList& dirtyRects, const std::string* buffer, int width,
                   int height) override;
  void HandlePopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void HandlePopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  // The view takes the control's size once the browser exists, also when the control was
  // placed while the library was still creating it.
  void HandleAfterCreated(CefRefPtr<CefBrowser> browser) override;

  LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  // Given to the library for every browser this control creates.
  bool transparentPainting = false;

  // What the control shows: the page view, the pop-up widget and where it lies (relative to
  // the view's top-left corner; all zero: no pop-up).
  const BufferDC& ViewBuffer() const { return viewBuffer; }
  const CefRect& PopupRect() const { return popupRect; }

 private:
  // The point of a mouse message relative to the control.
  CefMouseEvent MouseEvent(int x, int y, WPARAM wParam) const;
  bool Inside(int x, int y) const;
  void SendWheel(CefRefPtr<CefBrowserHost> host, WPARAM wParam, LPARAM lParam, bool& handled);
  void CopyFrame(BufferDC& target, const std::string& buffer, int width, int height);

  BufferDC viewBuffer;
  BufferDC popupBuffer;
  CefRect popupRect;
  // Where the mouse last moved in the window (client coordinates), for the leave event, which
  // carries no point of its own; x = INT_MIN: no move seen.
  POINT lastMouse_ = {INT32_MIN, 0};
};

}  // namespace zav_comp
