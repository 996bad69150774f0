// A framework thread registered in the ThreadRegistry under a given identifier for its whole
// run (the UI thread kMainThreadId, the worker kMiscThreadId), and a way to run code on it.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "base/framework_thread.h"
#include "base/message_loop_proxy.h"
#include "base/thread_registry.h"

namespace testsupport {

class RegisteredThread : public zbase::FrameworkThread {
 public:
  RegisteredThread(int32_t id, zbase::MessageLoop::Kind kind) : FrameworkThread("Registered"), id_(id) {
    EXPECT_TRUE(Start(kind));
  }
  ~RegisteredThread() override { Stop(); }

  // Runs `work` on the thread and waits (bounded) until it has run. Everything posted to the
  // thread before has run by then.
  void RunAndWait(std::function<void()> work = [] {}) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    ASSERT_TRUE(loop_proxy()->PostTask([work, done] {
      work();
      done->set_value();
    }));
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  }

 protected:
  void Init() override { EXPECT_TRUE(ThreadRegistry::Register(id_)); }
  void CleanUp() override { ThreadRegistry::Unregister(); }

 private:
  const int32_t id_;
};

}  // namespace testsupport
