#include "base/win_ui_message_pump.h"

#include <algorithm>

namespace zbase {

WinUIMessagePump::WinUIMessagePump() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &WinUIMessagePump::WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClassName;
  RegisterClassExW(&windowClass);
  window_ = CreateWindowExW(0, kWindowClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            instance, nullptr);
  // The procedure finds its pump here rather than in the messages' wParam, which any poster
  // could fill in.
  if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WinUIMessagePump::~WinUIMessagePump() {
  if (window_) DestroyWindow(window_);
  UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
}

void WinUIMessagePump::Wake() {
  // Without a window (its creation failed) there is nothing to post to: the pump's own loop
  // still runs tasks whenever it wakes.
  if (!window_ || wakePending_.exchange(1) != 0) return;
  // A wake message that cannot be posted (the queue is full) leaves nothing outstanding: the
  // next post wakes again, and meanwhile the full queue keeps the pump passing over tasks.
  if (!PostMessageW(window_, kMsgPumpWake, reinterpret_cast<WPARAM>(this), 0)) {
    wakePending_.exchange(0);
  }
}

void WinUIMessagePump::WakeAt(const int64_t& dueTime) {
  nextDue_ = dueTime;
  if (!window_) return;
  int64_t millis = std::clamp(MillisUntilDue(), kMinTimerMillis, kMaxTimerMillis);
  SetTimer(window_, timer_id(), static_cast<UINT>(millis), nullptr);
}

void WinUIMessagePump::AddUIObserver(UIObserver* observer) { observers_.push_back(observer); }

void WinUIMessagePump::RemoveUIObserver(UIObserver* observer) { std::erase(observers_, observer); }

void WinUIMessagePump::NotifyBeforeMessage(const MSG& message) {
  for (UIObserver* observer : observers_) observer->WillProcessMessage(message);
}

void WinUIMessagePump::NotifyAfterMessage(const MSG& message) {
  for (UIObserver* observer : observers_) observer->DidProcessMessage(message);
}

void WinUIMessagePump::PumpUntilQuit() {
  // Each pass handles at most one window message, one ready task and one due task, so a
  // steady stream of messages cannot starve tasks, nor tasks the messages.
  Delegate* delegate = currentLevel_->delegate;
  while (!QuitRequested()) {
    bool sentWaiting = HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE;
    MSG message;
    bool didWork =
        PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) ? HandleOneMessage(message) : sentWaiting;
    if (QuitRequested()) return;

    if (delegate->RunReadyTask()) didWork = true;
    if (QuitRequested()) return;
    if (delegate->RunDueTask(nextDue_)) didWork = true;
    if (QuitRequested()) return;
    if (didWork && nextDue_ == 0) KillTimer(window_, timer_id());
    if (didWork) continue;

    bool ranIdleTask = delegate->RunIdleTask();
    if (QuitRequested()) return;
    if (ranIdleTask) continue;

    DWORD woken =
        MsgWaitForMultipleObjectsEx(0, nullptr, WaitMillis(), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // Mouse input that no message of ours can take belongs to another thread's window:
    // waiting for new messages avoids spinning on it.
    if (woken == WAIT_OBJECT_0 && (HIWORD(GetQueueStatus(QS_MOUSE)) & QS_MOUSE) &&
        !PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
      WaitMessage();
    }
  }
}

bool WinUIMessagePump::HandleOneMessage(const MSG& message) {
  if (message.message == WM_QUIT) {
    currentLevel_->quitRequested = true;
    PostQuitMessage(static_cast<int>(message.wParam));  // so that enclosing loops end too
    return false;
  }
  if (message.message == kMsgPumpWake && message.hwnd == window_) return TakeWakeMessage();

  MSG taken = message;
  if (CallMsgFilterW(&taken, kPumpFilterCode)) return true;
  NotifyBeforeMessage(taken);
  if (Dispatcher* dispatcher = currentLevel_->dispatcher) {
    if (!dispatcher->ProcessMessage(taken)) currentLevel_->quitRequested = true;
  } else {
    TranslateMessage(&taken);
    DispatchMessageW(&taken);
  }
  NotifyAfterMessage(taken);
  return true;
}

bool WinUIMessagePump::TakeWakeMessage() {
  MSG message;
  bool taken = PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
  wakePending_.exchange(0);
  if (!taken) return false;
  // The taken message may lead into a modal loop that does not come back here for a while:
  // a new wake message keeps the tasks' turn.
  Wake();
  return HandleOneMessage(message);
}

LRESULT CALLBACK WinUIMessagePump::WindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  auto* pump = reinterpret_cast<WinUIMessagePump*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (pump && (message == WM_TIMER ? wParam == pump->timer_id() : message == kMsgPumpWake)) {
    pump->OnWindowMessage(message);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void WinUIMessagePump::OnWindowMessage(UINT message) {
  if (message == WM_TIMER) {
    KillTimer(window_, timer_id());
    if (!currentLevel_) return;
    currentLevel_->delegate->RunDueTask(nextDue_);
    if (nextDue_ != 0) WakeAt(nextDue_);
    return;
  }
  if (!currentLevel_) {
    wakePending_.exchange(0);
    return;
  }
  TakeWakeMessage();
  if (currentLevel_->delegate->RunReadyTask()) Wake();
}

}  // namespace zbase
