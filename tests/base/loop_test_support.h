// A framework thread with pluggable hooks and helpers to run code on it, for the loop tests.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/framework_thread.h"
#include "base/message_loop_proxy.h"
#include "platform/testing/blocked_threads.h"

namespace basetest {

class HookedThread : public zbase::FrameworkThread {
 public:
  explicit HookedThread(std::string name = "TestThread") : FrameworkThread(std::move(name)) {}
  ~HookedThread() override { Stop(); }

  std::function<void()> onInit;
  std::function<void()> onCleanUp;

 protected:
  void Init() override {
    if (onInit) onInit();
  }
  void CleanUp() override {
    if (onCleanUp) onCleanUp();
  }
};

// Runs `work` on the thread and waits (bounded) until it has run.
inline void RunOn(zbase::FrameworkThread& thread, std::function<void()> work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  ASSERT_TRUE(thread.loop_proxy()->PostTask([work, done] {
    work();
    done->set_value();
  }));
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

// Waits until the thread's loop has nothing left to do before the clock moves or a post comes.
inline void WaitUntilIdle(const zbase::FrameworkThread& thread) {
  ASSERT_TRUE(platform::testing::WaitUntilThreadBlocked(thread.thread_id()));
}

// A list of what ran, written by loop threads and read by the test.
class Journal {
 public:
  void Add(std::string entry) {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> entries() const {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_;
  }
  std::function<void()> Record(std::string entry) {
    return [this, entry] { Add(entry); };
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> entries_;
};

}  // namespace basetest
