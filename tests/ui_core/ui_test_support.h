// Shared fixtures of the UI core tests: a ui::Window bound to a real (headless) native window,
// a manual clock with a message pump for the timer service, and controls that log events.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/clock.h"
#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/timer_service.h"
#include "ui/core/window.h"

namespace uitest {

// A window object on a plain 800 x 600 native window, without shadow so that positions are
// client coordinates.
class TestWindow : public ui::Window {
 public:
  // With an owner, the window is a top-level window that the owner owns.
  explicit TestWindow(HWND owner = nullptr) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"UiCoreTestWindow";
    RegisterClassExW(&windowClass);
    HWND hwnd = CreateWindowExW(0, L"UiCoreTestWindow", L"", 0, 0, 0, 800, 600, owner, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    AttachNativeHandle(hwnd);
    SetShadowAttached(false);
  }
  ~TestWindow() override {
    HWND hwnd = GetHWND();
    DeleteDelayedControls();
    if (hwnd) DestroyWindow(hwnd);
  }

  // The window's update rectangle, empty when nothing was invalidated; clears it.
  RECT TakeUpdate() {
    RECT update = {};
    GetUpdateRect(GetHWND(), &update, FALSE);
    ValidateRect(GetHWND(), nullptr);
    return update;
  }
};

// Runs the UI thread's messages until `done` holds (bounded: the timer thread posts them).
inline bool PumpUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 20000; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// Advances the manual clock in steps of one fast tick (16 ms) and runs the timer service's
// poll after each, as the multimedia timer would have it run.
inline void AdvanceAndPoll(platform::testing::ManualClock& clock, std::chrono::milliseconds total,
                           std::chrono::milliseconds step = std::chrono::milliseconds(16)) {
  for (auto passed = std::chrono::milliseconds(0); passed < total; passed += step) {
    clock.Advance(step);
    ui::TimerService::Instance().Poll();
  }
}

// Sets the DPI scale for one test.
class ScopedDpi {
 public:
  explicit ScopedDpi(int percent) {
    ui::DpiScale::Instance().SetEnabled(true);
    ui::DpiScale::Instance().SetPercent(percent);
  }
  ~ScopedDpi() {
    ui::DpiScale::Instance().SetEnabled(false);
    ui::DpiScale::Instance().SetPercent(100);
  }
};

inline RECT Rect(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }
inline std::vector<LONG> Values(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace uitest
