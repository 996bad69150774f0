// The launcher's UI thread for window tests: the window-message loop, registered as
// kMainThreadId, on which a test runs code; it tells when its loop has ended by itself.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/testing/clock.h"
#include "tests/support/registered_thread.h"
#include "ui/core/timer_service.h"

namespace windowstest {

class UiThread : public testsupport::RegisteredThread {
 public:
  UiThread()
      : RegisteredThread(kMainThreadId, zbase::MessageLoop::kUI),
        loopEnded_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~UiThread() override {
    Stop();
    CloseHandle(loopEnded_);
  }

  // Whether the loop ended by itself (a quit message) within a generous bound.
  bool LoopEnded() { return WaitForSingleObject(loopEnded_, 60000) == WAIT_OBJECT_0; }
  bool LoopEndedNow() const { return WaitForSingleObject(loopEnded_, 0) == WAIT_OBJECT_0; }

  // Moves the manual clock on in frames of 16 ms, the loop polling its timers after each:
  // fades, animations and delays run as they would on screen.
  void RunFrames(platform::testing::ManualClock& clock, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      clock.Advance(std::chrono::milliseconds(16));
      RunAndWait([] { ui::TimerService::Instance().Poll(); });
    }
    // The loop takes one window message a pass: what the timers posted (a close, a repaint)
    // is handled before the test looks.
    for (int pass = 0; pass < 1000; ++pass) {
      bool queued = false;
      RunAndWait([&queued] {
        MSG message;
        queued = PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
      });
      if (!queued) break;
    }
  }

  // Runs `work` on the loop and waits until it has run, or until the loop has ended (a loop
  // that may quit at any moment, where waiting for the work alone could wait for ever, or that
  // has quit already).
  void RunUnlessEnded(std::function<void()> work) {
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The loop may be gone already: its proxy is then null, and the end is only moments away.
    const auto proxy = loop_proxy();
    if (proxy && proxy->PostTask([work, done] {
          work();
          SetEvent(done);
        })) {
      HANDLE events[] = {done, loopEnded_};
      WaitForMultipleObjects(2, events, FALSE, INFINITE);
    }
    CloseHandle(done);
  }

 protected:
  void CleanUp() override {
    SetEvent(loopEnded_);
    RegisteredThread::CleanUp();
  }

 private:
  HANDLE loopEnded_;
};

}  // namespace windowstest
