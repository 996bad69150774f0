// The launcher's UI thread for window tests: the window-message loop, registered as
// kMainThreadId, on which a test runs code; it tells when its loop has ended by itself.
#pragma once

#include <windows.h>

#include "tests/support/registered_thread.h"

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

 protected:
  void CleanUp() override {
    SetEvent(loopEnded_);
    RegisteredThread::CleanUp();
  }

 private:
  HANDLE loopEnded_;
};

}  // namespace windowstest
