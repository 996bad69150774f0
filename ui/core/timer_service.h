// The UI thread's one timer queue. Animation frames, image frames, the window's close delay
// and the controls' repeat timers all run through it: a single multimedia timer wakes the UI
// thread by posting TimerPollMessage to a message-only window, and the UI thread then runs
// every task that is due. A task belongs to its owner through a weak flag: once the owner is
// destroyed (or cancels its WeakCallbackFlag) the task is dropped without running.
//
// UI thread only, except OnMultimediaTimer, which runs on the multimedia timer's thread and
// only posts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/weak_callback.h"

namespace ui {

inline constexpr UINT TimerPollMessage = 11023;
inline constexpr const wchar_t* kTimerWindowClass = L"UI_ANIMATION_TIMERMANAGER_H_";
// The period of the multimedia timer while a task is due within a second.
inline constexpr UINT kFastTimerMilliseconds = 16;

struct TimerTask {
  std::function<void()> callback;
  int64_t interval = 0;  // performance-counter ticks
  int32_t repeatCount = 1;  // -1 without end, n >= 1: n more runs
  int64_t dueTick = 0;
  std::weak_ptr<zbase::WeakFlag> weakFlag;
  uint64_t sequence = 0;  // push order: ties run first-in first-out, and a poll knows its own pushes
};

class TimerService {
 public:
  // Made by the first caller, which must be the UI thread: it owns the timer window.
  static TimerService& Instance();

  // Queues the callback to run `milliseconds` from now, `repeatCount` times (-1 without end;
  // 0 and other values below -1 run once). Always true.
  bool AddTimer(const std::weak_ptr<zbase::WeakFlag>& weakFlag, std::function<void()> callback,
                uint32_t milliseconds, int32_t repeatCount);

  // Runs every task that is due and re-arms the multimedia timer. A task queued or re-queued
  // during a poll runs in a later poll, even when it is due at once (a repeating task with an
  // interval of 0 runs once per poll, not forever).
  void Poll();

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void CALLBACK OnMultimediaTimer(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

  // For tests: the running multimedia timer (0 = idle) and whether it is the 16 ms one.
  UINT timerId() const { return timerId_; }
  bool fastTimer() const { return fastTimer_; }
  size_t queuedCount() const { return queue_.size(); }
  HWND window() const { return window_; }

 private:
  TimerService();
  ~TimerService();

  void Push(TimerTask task);
  TimerTask PopTop();
  void StartTimer(UINT milliseconds, bool fast);
  void StopTimer();

  std::vector<TimerTask> queue_;  // a min-heap by (due tick, sequence)
  int64_t frequency_ = 1;
  bool fastTimer_ = true;
  UINT timerId_ = 0;
  HWND window_ = nullptr;
  uint64_t nextSequence_ = 0;
};

}  // namespace ui
