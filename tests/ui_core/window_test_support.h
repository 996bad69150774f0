// Shared fixtures of the window tests: ui::Window subclasses created through CreateNative on
// the headless desktop, a recording render factory installed as the framework's, a user with
// clean hands, and controls placed at fixed rectangles that log the events they get.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/user_input.h"
#include "tests/ui_core/recording_context.h"
#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/core/ui_globals.h"
#include "ui/core/window.h"

namespace wintest {

// A window of its own class whose object logs the messages it sees; `onMessage` may answer
// one before the window routes it.
class NativeWindow : public ui::Window {
 public:
  explicit NativeWindow(std::wstring className = L"UiCoreNativeWindow") : className_(std::move(className)) {}

  std::wstring ClassName() const override { return className_; }
  LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    seen.push_back(message);
    if (onMessage) {
      bool handled = false;
      const LRESULT result = onMessage(message, wParam, lParam, handled);
      if (handled) return result;
    }
    return ui::Window::HandleWindowMessage(message, wParam, lParam);
  }

  int Count(UINT message) const { return static_cast<int>(std::count(seen.begin(), seen.end(), message)); }

  std::vector<UINT> seen;
  std::function<LRESULT(UINT, WPARAM, LPARAM, bool&)> onMessage;

 private:
  std::wstring className_;
};

// A window that deletes its object when its native window goes, as the skinned windows do.
class SelfDeletingWindow : public NativeWindow {
 public:
  void OnNcDestroyed(HWND hwnd) override {
    NativeWindow::OnNcDestroyed(hwnd);
    delete this;
  }
};

// Destroys the native window first (a plain ui::Window outlives it), then the object.
struct WindowDeleter {
  void operator()(ui::Window* window) const {
    if (IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
    delete window;
  }
};
using WindowPtr = std::unique_ptr<NativeWindow, WindowDeleter>;

// A window at the screen rectangle, created, attached and shown with the focus; without
// shadow, so control positions are client coordinates. The root is the caller's to set.
inline WindowPtr OpenWindow(RECT rect = {100, 100, 500, 400}, bool layered = false, HWND owner = nullptr) {
  WindowPtr window(new NativeWindow);
  HWND hwnd = window->CreateNative(owner, L"", WS_POPUP, 0, layered, rect);
  EXPECT_NE(hwnd, nullptr);
  window->AttachNativeHandle(hwnd);
  window->SetShadowAttached(false);
  window->Show(true, true);
  return window;
}

// Invalidates the whole window and paints it at once.
inline void PaintNow(ui::Window& window) {
  InvalidateRect(window.GetHWND(), nullptr, FALSE);
  SendMessageW(window.GetHWND(), WM_PAINT, 0, 0);
}

// The short names the logs use.
inline std::string KindName(ui::EventKind kind) {
  using ui::EventKind;
  switch (kind) {
    case EventKind::InternalDoubleClick: return "dblclick";
    case EventKind::InternalMenu: return "internalmenu";
    case EventKind::InternalSetFocus: return "internalsetfocus";
    case EventKind::InternalKillFocus: return "internalkillfocus";
    case EventKind::KeyDown: return "keydown";
    case EventKind::KeyUp: return "keyup";
    case EventKind::Char: return "char";
    case EventKind::MouseMove: return "move";
    case EventKind::MouseEnter: return "enter";
    case EventKind::MouseLeave: return "leave";
    case EventKind::MouseHover: return "hover";
    case EventKind::ButtonDown: return "down";
    case EventKind::ButtonUp: return "up";
    case EventKind::RButtonDown: return "rdown";
    case EventKind::RButtonUp: return "rup";
    case EventKind::Menu: return "menu";
    case EventKind::ScrollWheel: return "wheel";
    case EventKind::TouchDown: return "touchdown";
    case EventKind::TouchMove: return "touchmove";
    case EventKind::TouchUp: return "touchup";
    case EventKind::PointerDown: return "pointerdown";
    case EventKind::PointerMove: return "pointermove";
    case EventKind::PointerUp: return "pointerup";
    case EventKind::SetFocus: return "setfocus";
    case EventKind::KillFocus: return "killfocus";
    case EventKind::WindowSize: return "windowsize";
    case EventKind::SetCursor: return "setcursor";
    case EventKind::ImeStartComposition: return "imestart";
    case EventKind::ImeEndComposition: return "imeend";
    default: return std::to_string(static_cast<int>(kind));
  }
}

// A control that logs "name:kind" for every event sent to it (not those bubbling through it)
// and counts its activations (clicks).
class LoggedControl : public ui::Control {
 public:
  void DispatchEvent(ui::EventArgs& event) override {
    if (event.sender == this) {
      if (log) log->push_back(std::string(name.begin(), name.end()) + ":" + KindName(event.kind));
      events.push_back(event);
    }
    ui::Control::DispatchEvent(event);
  }
  void Activate() override { ++activations; }

  // The events of the kinds given, in order.
  std::vector<ui::EventArgs> Of(ui::EventKind kind) const {
    std::vector<ui::EventArgs> found;
    for (const ui::EventArgs& event : events) {
      if (event.kind == kind) found.push_back(event);
    }
    return found;
  }

  std::vector<std::string>* log = nullptr;
  std::vector<ui::EventArgs> events;
  int activations = 0;
};

// Places a new control of the box at the rectangle (the box's plain layout puts it there by
// its margin) and hands it the log.
template <class T = LoggedControl>
T* Place(ui::Box* box, const std::wstring& name, RECT rect, std::vector<std::string>* log = nullptr) {
  T* control = new T;
  control->name = name;
  control->log = log;
  control->SetFixedWidth(rect.right - rect.left, false, false);
  control->SetFixedHeight(rect.bottom - rect.top, false);
  control->SetMargin(RECT{rect.left, rect.top, 0, 0}, false);
  box->Add(control);
  return control;
}

// Every window test: a recording render factory as the framework's, the common controls (the
// tooltip class) as the framework starts them, a user with clean hands and no live windows
// left behind.
class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    platform::testing::ResetUserInput();
    auto factory = std::make_unique<uitest::RecordingFactory>();
    factory_ = factory.get();
    ui::UiGlobals::renderFactory = std::move(factory);
  }
  void TearDown() override {
    EXPECT_TRUE(ui::UiGlobals::liveWindows.empty());
    ui::UiGlobals::liveWindows.clear();
    ui::UiGlobals::renderFactory.reset();
    platform::testing::ResetUserInput();
  }

  // The recording context of a window (its render context).
  static uitest::RecordingContext* ContextOf(const ui::Window& window) {
    return static_cast<uitest::RecordingContext*>(window.GetRenderContext());
  }

  // A window with a root box filling it; controls are placed in `root`.
  WindowPtr OpenWithRoot(RECT rect = {100, 100, 500, 400}, bool layered = false) {
    WindowPtr window = OpenWindow(rect, layered);
    root = new ui::Box;
    window->SetRoot(root);
    return window;
  }

  uitest::RecordingFactory* factory_ = nullptr;
  ui::Box* root = nullptr;
  std::vector<std::string> log;
};

}  // namespace wintest
