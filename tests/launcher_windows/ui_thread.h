// The launcher's UI thread for window tests: a framework thread with the window-message loop,
// registered as kMainThreadId, on which a test runs code and waits for it.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "base/framework_thread.h"
#include "base/message_loop_proxy.h"
#include "base/thread_registry.h"

namespace windowstest {

class UiThread : public zbase::FrameworkThread {
 public:
  UiThread() : FrameworkThread("MainThread"), loopEnded_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    Start(zbase::MessageLoop::kUI);
  }
  ~UiThread() override {
    Stop();
    CloseHandle(loopEnded_);
  }

  // Runs `work` on the thread and returns once it has run, with what ran before it.
  void Run(std::function<void()> work) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    ASSERT_TRUE(loop_proxy()->PostTask([work, done] {
      work();
      done->set_value();
    }));
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  }

  // Whether the loop ended by itself (a quit message) within the generous bound.
  bool LoopEnded() { return WaitForSingleObject(loopEnded_, 60000) == WAIT_OBJECT_0; }

 protected:
  void Init() override { ThreadRegistry::Register(kMainThreadId); }
  void CleanUp() override {
    SetEvent(loopEnded_);
    ThreadRegistry::Unregister();
  }

 private:
  HANDLE loopEnded_;
};

}  // namespace windowstest
