// A window class for the desktop tests: its procedure writes every message into a log and
// answers through an optional handler, else with DefWindowProcW.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/thread_helpers.h"

namespace platformtest {

struct LoggedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Answers a message itself (a value) or leaves it to DefWindowProcW (nullopt).
using MessageHandler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class LoggingWindowClass {
 public:
  explicit LoggingWindowClass(const wchar_t* name = L"LoggingWindow") : name_(name) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name_.c_str();
    EXPECT_NE(RegisterClassExW(&windowClass), 0);
    Current() = this;
  }
  ~LoggingWindowClass() {
    Current() = nullptr;
    UnregisterClassW(name_.c_str(), GetModuleHandleW(nullptr));
  }

  HWND Create(DWORD style = 0, HWND parent = nullptr, const wchar_t* title = L"") {
    return CreateWindowExW(0, name_.c_str(), title, style, 0, 0, 100, 100, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }

  const std::wstring& name() const { return name_; }

  // Set before the windows that should use it are created or receive messages.
  void SetHandler(MessageHandler handler) {
    std::lock_guard<std::mutex> guard(lock_);
    handler_ = std::move(handler);
  }

  std::vector<LoggedMessage> log() const {
    std::lock_guard<std::mutex> guard(lock_);
    return log_;
  }
  // The numbers of the messages `window` received, in order, leaving out `ignored`.
  std::vector<UINT> MessagesOf(HWND window, std::vector<UINT> ignored = {}) const {
    std::vector<UINT> numbers;
    for (const LoggedMessage& entry : log()) {
      if (entry.window != window) continue;
      if (std::find(ignored.begin(), ignored.end(), entry.message) != ignored.end()) continue;
      numbers.push_back(entry.message);
    }
    return numbers;
  }
  void ClearLog() {
    std::lock_guard<std::mutex> guard(lock_);
    log_.clear();
  }

 private:
  static std::atomic<LoggingWindowClass*>& Current() {
    static std::atomic<LoggingWindowClass*> current{nullptr};
    return current;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LoggingWindowClass* self = Current();
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    MessageHandler handler;
    {
      std::lock_guard<std::mutex> guard(self->lock_);
      self->log_.push_back({window, message, wParam, lParam});
      handler = self->handler_;
    }
    if (handler) {
      if (std::optional<LRESULT> answer = handler(window, message, wParam, lParam)) return *answer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  std::wstring name_;
  mutable std::mutex lock_;
  std::vector<LoggedMessage> log_;
  MessageHandler handler_;
};

}  // namespace platformtest

namespace platformtest {

// A thread that runs `setUp` and then a plain GetMessageW / DispatchMessageW loop until
// WM_QUIT. The constructor returns once `setUp` has run.
class PumpingThread {
 public:
  explicit PumpingThread(std::function<void()> setUp = {}) : ready_(true) {
    thread_ = StartThread([this, setUp] {
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
      if (setUp) setUp();
      SetEvent(ready_.get());
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    });
    WaitForSingleObject(ready_.get(), INFINITE);
  }
  ~PumpingThread() {
    Quit();
    Join(thread_);
  }
  PumpingThread(const PumpingThread&) = delete;
  PumpingThread& operator=(const PumpingThread&) = delete;

  DWORD id() const { return thread_.id; }
  void Quit() { PostThreadMessageW(thread_.id, WM_QUIT, 0, 0); }

 private:
  Event ready_;
  StartedThread thread_{};
};

}  // namespace platformtest
