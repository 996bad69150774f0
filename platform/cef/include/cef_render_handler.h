// Windowless rendering: the view's geometry questions, the frames and the cursor.
#pragma once

#include <vector>

#include "include/cef_browser.h"

class CefRenderHandler : public virtual CefBase {
 public:
  typedef std::vector<CefRect> RectList;

  // Screen rectangle of the window that holds the view; false when unknown.
  virtual bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
    (void)browser, (void)rect;
    return false;
  }
  // The view's rectangle; the library draws frames of its width and height.
  virtual bool GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) = 0;
  virtual bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int& screenX,
                              int& screenY) {
    (void)browser, (void)viewX, (void)viewY, (void)screenX, (void)screenY;
    return false;
  }
  // The page's pop-up widget (an open drop-down list) shows or hides, and where it lies.
  virtual void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) { (void)browser, (void)show; }
  virtual void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) { (void)browser, (void)rect; }
  // A new frame of the element: width x height pixels of 4 bytes (BGRA, premultiplied), rows
  // top down; the buffer lives only during the call. `dirtyRects` lists what changed.
  virtual void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type,
                       const RectList& dirtyRects, const void* buffer, int width, int height) = 0;
  virtual void OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor,
                              cef_cursor_type_t type) {
    (void)browser, (void)cursor, (void)type;
  }
};
