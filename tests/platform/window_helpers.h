// A window class for the desktop tests: its procedure writes every message into a log and
// answers through an optional handler, else with DefWindowProcW.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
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
  explicit LoggingWindowClass(const wchar_t* name = L"LoggingWindow", UINT classStyle = 0)
      : name_(name) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name_.c_str();
    EXPECT_NE(RegisterClassExW(&windowClass), 0);
    std::lock_guard<std::mutex> guard(RegistryLock());
    Registry().push_back(this);
  }
  ~LoggingWindowClass() {
    {
      std::lock_guard<std::mutex> guard(RegistryLock());
      std::erase(Registry(), this);
    }
    UnregisterClassW(name_.c_str(), GetModuleHandleW(nullptr));
  }

  HWND Create(DWORD style = 0, HWND parent = nullptr, const wchar_t* title = L"") {
    return CreateWindowExW(0, name_.c_str(), title, style, 0, 0, 100, 100, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }

  // A window at a place: the screen's for a top-level window, the parent's client area's for
  // a child.
  HWND CreateAt(const RECT& rect, DWORD style, DWORD exStyle = 0, HWND parent = nullptr) {
    return CreateWindowExW(exStyle, name_.c_str(), L"", style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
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
  // The messages `window` received, in order, of those numbered in `kept`.
  std::vector<UINT> MessagesOnly(HWND window, std::vector<UINT> kept) const {
    std::vector<UINT> numbers;
    for (const LoggedMessage& entry : log()) {
      if (entry.window != window) continue;
      if (std::find(kept.begin(), kept.end(), entry.message) == kept.end()) continue;
      numbers.push_back(entry.message);
    }
    return numbers;
  }
  // The last message numbered `message` that `window` received.
  std::optional<LoggedMessage> Last(HWND window, UINT message) const {
    std::optional<LoggedMessage> found;
    for (const LoggedMessage& entry : log()) {
      if (entry.window == window && entry.message == message) found = entry;
    }
    return found;
  }
  void ClearLog() {
    std::lock_guard<std::mutex> guard(lock_);
    log_.clear();
  }

 private:
  // The live classes; a window finds its own by its class name.
  static std::vector<LoggingWindowClass*>& Registry() {
    static std::vector<LoggingWindowClass*> registry;
    return registry;
  }
  static std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
  }
  static LoggingWindowClass* ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto folded = [](std::wstring text) {
      for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
      return text;
    };
    for (LoggingWindowClass* candidate : Registry()) {
      if (folded(candidate->name_) == folded(name)) return candidate;
    }
    return nullptr;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LoggingWindowClass* self = ClassOf(window);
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
