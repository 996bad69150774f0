// A browser control placed in a skinned window of the UI thread, as the main window places its
// web view: the window is drawn by the real render layer, the control's browser is created by
// the started library, and the simulated user works the window.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "browser/cef_control.h"
#include "browser/cef_native_control.h"
#include "platform/testing/presented_windows.h"
#include "platform/testing/user_input.h"
#include "tests/browser/browser_test_support.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/core/box_kinds.h"
#include "ui/render/render_factory_gdiplus.h"

namespace browsertest {

// Waits (bounded) until `done` holds; polls often enough for a test, rarely enough for a loaded
// machine.
inline bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class ControlWindowTest : public BrowserTest {
 protected:
  // The window's client rectangle on the screen, and where the control lies in it.
  static constexpr RECT kWindow = {100, 100, 500, 400};
  static constexpr RECT kPlace = {20, 30, 220, 130};

  void TearDown() override {
    CloseWindow();
    BrowserTest::TearDown();
    ui_.RunAndWait([] { ui::UiGlobals::renderFactory.reset(); });
  }

  // A window with the control at kPlace (at `size` when given); the control is initialised as
  // it is added.
  template <class Control>
  Control* Open(Control* control, SIZE size = {kPlace.right - kPlace.left, kPlace.bottom - kPlace.top}) {
    ui_.RunAndWait([&] {
      ui::UiGlobals::renderFactory = std::make_unique<ui::RenderFactory_GdiPlus>();
      window_ = wintest::OpenWindow(kWindow);
      auto* root = new ui::VBox();
      window_->SetRoot(root);
      control->name = L"page";
      control->SetFixedWidth(size.cx, true, false);
      control->SetFixedHeight(size.cy, false);
      control->SetMargin(RECT{kPlace.left, kPlace.top, 0, 0}, false);
      root->Add(control);
      wintest::PaintNow(*window_);
    });
    control_ = control;
    return control;
  }
  // The control's browser once the library reported it.
  CefRefPtr<CefBrowser> WaitForControlBrowser() {
    CefRefPtr<CefBrowser> browser;
    Until([&] {
      ui_.RunAndWait([&] { browser = control_->Browser(); });
      return browser != nullptr;
    });
    return browser;
  }
  // Destroys the window and with it the control, on the UI thread.
  void CloseWindow() {
    ui_.RunAndWait([&] {
      window_.reset();
      control_ = nullptr;
    });
  }
  HWND hwnd() const { return window_ ? window_->GetHWND() : nullptr; }
  // The screen point of a point of the page.
  POINT OnPage(int x, int y) const { return POINT{kWindow.left + kPlace.left + x, kWindow.top + kPlace.top + y}; }
  // A pixel of the window's presented surface after a fresh paint (client coordinates).
  uint32_t Shown(int x, int y) {
    uint32_t pixel = 0;
    ui_.RunAndWait([&] {
      wintest::PaintNow(*window_);
      std::optional<platform::testing::PresentedWindow> shown = platform::testing::ReadPresentedWindow(hwnd());
      if (shown && x < shown->pixels.width && y < shown->pixels.height) pixel = shown->pixels.At(x, y);
    });
    return pixel;
  }
  // Lets the UI thread take what the simulated user queued.
  void Pump() { ui_.RunAndWait([] { platform::testing::PumpMessages(); }); }

  wintest::WindowPtr window_;
  zav_comp::CefControlBase* control_ = nullptr;
};

}  // namespace browsertest
