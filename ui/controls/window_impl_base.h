// ui::WindowImplBase: the base of every skinned launcher window. A subclass names its window
// class, its layout folder and its layout file; the base builds the layout when the native
// window is created, wraps it in the window shadow, wires the standard caption buttons
// ("closebtn", "minbtn", "maxbtn", "restorebtn"), gives the borderless window its resize
// borders and caption area, its track sizes, its round corners and its DPI reaction, and
// splits the native messages into one virtual handler per message so that a subclass
// overrides only what it needs. What no handler takes goes to the window's message routing
// and then to the previous window procedure.
//
// A skinned window deletes itself when its native window is gone: code that creates one only
// closes it. UI thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/core/window.h"

namespace ui {

class Control;
struct EventArgs;

class WindowImplBase : public Window, public IUIMessageFilter {
 public:
  // Shows the text of a layout that cannot be built, with its caption; the launcher installs
  // its error box here. Nothing is shown while it is empty.
  using ErrorBoxFn = std::function<void(const std::wstring& text, const std::wstring& caption)>;
  static ErrorBoxFn errorBox;

  WindowImplBase() = default;

  UINT ClassStyle() const override { return CS_DBLCLKS; }
  // Forgets the window's references, raises the close event and deletes the object.
  void OnNcDestroyed(HWND hwnd) override;
  LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // A skinned window used as a filter never handles a message.
  LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  /* 9 */ virtual void OnLayoutReady() {}
  // The current window style without the caption bits.
  /* 10 */ virtual LONG WindowStyle() const;
  /* 11 */ virtual std::wstring AuxiliaryName() const { return std::wstring(); }
  // Controls for layout tags the builder does not know; null by default.
  /* 12 */ virtual Control* CreateCustomControl(const std::wstring& tag);

  // Message handlers: `handled` is true on entry; a handler that clears it lets the message
  // go on to the routing and the previous window procedure.
  /* 13 */ virtual LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 14 */ virtual LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 15 */ virtual LRESULT OnNcActivate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 16 */ virtual LRESULT OnNcCalcSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 17 */ virtual LRESULT OnWindowPosChanging(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 18 */ virtual LRESULT OnNcPaint(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 19 */ virtual LRESULT OnNcLButtonDblClk(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 20 */ virtual LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 21 */ virtual LRESULT OnGetMinMaxInfo(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 22 */ virtual LRESULT OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 23 */ virtual LRESULT OnMouseHover(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 24 */ virtual LRESULT OnDpiChanged(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 25 */ virtual LRESULT OnSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 26 */ virtual LRESULT OnChar(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 27 */ virtual LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 28 */ virtual LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 29 */ virtual LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 30 */ virtual LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 31 */ virtual LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 32 */ virtual LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  /* 33 */ virtual LRESULT OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  // Restores a minimised window; otherwise shows a hidden one and brings it to the foreground.
  /* 34 */ virtual void BringToFront();
  /* 35 */ virtual void SetCaptionText(const std::wstring& text);
  // The layout folder below the resource root, and the layout file in it.
  /* 36 */ virtual std::wstring LayoutFolder() const = 0;
  /* 37 */ virtual std::wstring LayoutFile() const = 0;

  // The shared default of the handlers: not handled, 0.
  static LRESULT IgnoreMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  // WM_CREATE: 0, or -1 when the layout cannot be built (the window is then not created).
  LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  // The standard caption buttons, by the sender's name. True.
  bool OnCaptionButtonClick(EventArgs* event);

 protected:
  ~WindowImplBase() override = default;

 private:
  void WireCaptionButtons();
  // The client rectangle without the shadow padding.
  RECT ContentRect() const;
};

}  // namespace ui
