// The browser control for windowed rendering: the library makes a child window of the
// control's window and draws the page into it itself, so this control paints nothing of the
// page and forwards no input. It keeps that child window on the control's rectangle, shows and
// hides it with the control, re-parents it when the control moves to another window and passes
// focus changes on.
//
// Threads: everything on kMainThreadId; the creation report and the placing that follows it
// reach the control there.
#pragma once

#include <windows.h>

#include "browser/cef_control_base.h"

namespace zav_comp {

class CefNativeControl : public CefControlBase {
 public:
  CefNativeControl() = default;
  ~CefNativeControl() override;

  // The browser's child window; null before the library reported the browser.
  HWND GetBrowserWindow() const;

  void SetOwner(ui::Window* window, ui::Box* parent, bool initialize) override;
  void Initialize() override;
  void SetPosition(const RECT& rect) override;
  void SetVisibleAnimated(bool visible) override;
  void SetInternalVisible(bool visible) override;
  void HandleEvent(ui::EventArgs& event) override;

  bool OpenDevTools(ui::Control* view) override;
  void DoCreateBrowser() override;

 private:
  // Shows the child window, or shrinks it to nothing where it is.
  void ShowBrowserWindow(bool show);
};

}  // namespace zav_comp
