// The pump of the UI thread: interleaves the thread's window messages with its tasks, and
// keeps tasks running while a modal loop of the operating system (a tracked menu, a message
// box) owns the thread.
//
// Tasks announce themselves with a wake message posted to the pump's message-only window, and
// delayed tasks with a timer of that window. The pump's own loop takes the wake message
// itself; a modal loop dispatches both to the window, whose procedure then runs one task per
// wake message (re-posting it while tasks run) and one due task per timer tick.
//
// Threads: made, run and destroyed on the UI thread; Wake from any thread.
#pragma once

#include <windows.h>

#include <vector>

#include "base/win_message_pump.h"

namespace zbase {

class WinUIMessagePump : public WinMessagePump {
 public:
  // Told before and after each message the pump dispatches.
  class UIObserver {
   public:
    virtual ~UIObserver() = default;
    virtual void WillProcessMessage(const MSG& message) = 0;
    virtual void DidProcessMessage(const MSG& message) = 0;
  };

  // Posted to the pump's window with wParam = the pump; at most one is queued at a time.
  static constexpr UINT kMsgPumpWake = WM_USER + 1;
  // Passed to CallMsgFilterW with every message the pump takes.
  static constexpr int kPumpFilterCode = 0x5001;
  static constexpr const wchar_t* kWindowClassName = L"OrvanelMessagePumpWindow";
  // The range of the delayed-work timer's period.
  static constexpr int64_t kMinTimerMillis = 10;
  static constexpr int64_t kMaxTimerMillis = 0xFFFFFFFE;

  // Registers the window class (a failed registration is ignored: another pump of the
  // process has registered it) and creates the message-only window.
  WinUIMessagePump();
  // Destroys the window and unregisters the class (which fails while another pump's window
  // still uses it).
  ~WinUIMessagePump() override;
  WinUIMessagePump(const WinUIMessagePump&) = delete;
  WinUIMessagePump& operator=(const WinUIMessagePump&) = delete;

  // Any thread: posts a wake message unless one is outstanding.
  void Wake() override;
  // Arms the window's timer for the new earliest due time, at least 10 ms ahead.
  void WakeAt(const int64_t& dueTime) override;

  void AddUIObserver(UIObserver* observer);
  void RemoveUIObserver(UIObserver* observer);

  HWND window() const { return window_; }
  // The delayed-work timer's identifier: the pump's address.
  UINT_PTR timer_id() const { return reinterpret_cast<UINT_PTR>(this); }

 protected:
  void PumpUntilQuit() override;
  virtual void NotifyBeforeMessage(const MSG& message);
  virtual void NotifyAfterMessage(const MSG& message);

 private:
  // Handles one taken message: false for WM_QUIT (which ends the level and is posted again),
  // TakeWakeMessage's answer for the wake message, true for any other message.
  bool HandleOneMessage(const MSG& message);
  // The wake message has been taken: takes one further message and handles it, so that a
  // flood of wake messages cannot starve the queue. False when there was none.
  bool TakeWakeMessage();
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The window procedure's part, on the pump found through the window.
  void OnWindowMessage(UINT message);

  HWND window_ = nullptr;
  std::vector<UIObserver*> observers_;
};

}  // namespace zbase
