// Windows for the tests of the launcher's notices: each logs the launcher's messages it
// receives with the thread that handled them, and may answer through a handler (a stand-in
// for the main window's reactions).
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/core/launcher_message.h"

namespace launchertest {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD thread;

  bool operator==(const Received&) const = default;
};

// One set per test: two classes (a plain one and the game client's class) with the same
// procedure. Windows are made and destroyed on the thread that owns them.
class MessageWindows {
 public:
  using Handler = std::function<void(HWND, UINT, WPARAM, LPARAM)>;

  MessageWindows() {
    Current() = this;
    for (const wchar_t* name : {kPlainClass, kGameWindowClass}) {
      WNDCLASSEXW windowClass = {};
      windowClass.cbSize = sizeof(windowClass);
      windowClass.lpfnWndProc = &Procedure;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = name;
      EXPECT_NE(RegisterClassExW(&windowClass), 0);
    }
  }
  ~MessageWindows() {
    for (const wchar_t* name : {kPlainClass, kGameWindowClass}) UnregisterClassW(name, GetModuleHandleW(nullptr));
    Current() = nullptr;
  }

  // A top-level window, marked with `property` holding `propertyValue` (else its own handle)
  // when a property is given.
  HWND Create(const wchar_t* property = nullptr, HWND propertyValue = nullptr) {
    HWND window = CreateOfClass(kPlainClass);
    if (window && property) SetPropW(window, property, propertyValue ? propertyValue : window);
    return window;
  }
  // A window of the game client's class, without property.
  HWND CreateGameClassWindow() { return CreateOfClass(kGameWindowClass); }

  // Runs on the receiving thread for every launcher message, after it has been logged.
  void SetHandler(Handler handler) {
    std::lock_guard<std::mutex> guard(lock_);
    handler_ = std::move(handler);
  }

  std::vector<Received> received() const {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    received_.clear();
  }

  // Waits (bounded) until `count` messages have arrived.
  bool WaitForCount(size_t count) const {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (received().size() < count) {
      if (std::chrono::steady_clock::now() >= giveUp) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

 private:
  // The launcher's own message numbers.
  static bool IsLauncherMessage(UINT message) { return message >= 2025 && message <= 2532; }

  static constexpr const wchar_t* kPlainClass = L"LauncherTestWindow";

  static HWND CreateOfClass(const wchar_t* name) {
    return CreateWindowExW(0, name, L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  }

  static MessageWindows*& Current() {
    static MessageWindows* current = nullptr;
    return current;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageWindows* self = Current();
    if (!self || !IsLauncherMessage(message)) return DefWindowProcW(window, message, wParam, lParam);
    Handler handler;
    {
      std::lock_guard<std::mutex> guard(self->lock_);
      self->received_.push_back({window, message, wParam, lParam, GetCurrentThreadId()});
      handler = self->handler_;
    }
    if (handler) handler(window, message, wParam, lParam);
    return 0;
  }

  mutable std::mutex lock_;
  std::vector<Received> received_;
  Handler handler_;
};

}  // namespace launchertest
