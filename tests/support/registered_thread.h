// A framework thread registered in the ThreadRegistry under a given identifier for its whole
// run (the UI thread kMainThreadId, the worker kMiscThreadId), and a way to run code on it.
#pragma once

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "base/framework_thread.h"
#include "base/thread_registry.h"
#include "tests/base/loop_test_support.h"

namespace testsupport {

class RegisteredThread : public zbase::FrameworkThread {
 public:
  RegisteredThread(int32_t id, zbase::MessageLoop::Kind kind) : FrameworkThread("Registered"), id_(id) {
    EXPECT_TRUE(Start(kind));
  }
  ~RegisteredThread() override { Stop(); }

  // Runs `work` on the thread and waits (bounded) until it has run. Everything posted to the
  // thread before has run by then.
  void RunAndWait(std::function<void()> work = [] {}) { basetest::RunOn(*this, std::move(work)); }

 protected:
  void Init() override { EXPECT_TRUE(ThreadRegistry::Register(id_)); }
  void CleanUp() override { ThreadRegistry::Unregister(); }

 private:
  const int32_t id_;
};

}  // namespace testsupport
