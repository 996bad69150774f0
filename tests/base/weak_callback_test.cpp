/*
 * Checks callbacks that stop working once the object they were bound to is destroyed or its flag
 * is cancelled. The tests bind lambdas to an owner, call them before and after it ends, and
 * compare a counter. The last two do so across threads, where a posted callback can reach the loop
 * after its owner is gone.
 */
#include "base/weak_callback.h"

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "base/message_loop_proxy.h"
#include "base/thread_registry.h"
#include "tests/base/loop_test_support.h"

namespace {

using basetest::HookedThread;
using basetest::RunOn;

class Window : public zbase::SupportWeakCallback {};

TEST(WeakCallback, CallsWhileTheOwnerLivesAndReturnsTheDefaultAfterwards) {
  auto window = std::make_unique<Window>();
  int clicks = 0;
  auto onClick = window->BindWeak([&clicks](int times) {
    clicks += times;
    return true;
  });
  auto count = window->BindWeak([&clicks] { return clicks; });
  zbase::WeakCallback<zbase::Task> task = window->BindWeak([&clicks] { ++clicks; });

  EXPECT_TRUE(onClick(2));
  task();
  // The first call adds 2 and the task adds 1.
  EXPECT_EQ(count(), 3);
  window.reset();
  EXPECT_TRUE(task.Expired());
  // Once expired, a callback returns its result type's default, false here and 0 below, and the
  // lambda body is not entered, so clicks stays at 3.
  EXPECT_FALSE(onClick(2));
  EXPECT_EQ(count(), 0);
  task();
  EXPECT_EQ(clicks, 3);
}

TEST(WeakCallback, CancelExpiresOnlyTheCallbacksBoundBeforeIt) {
  zbase::WeakCallbackFlag timers;
  int fired = 0;
  auto early = timers.BindWeak([&] { ++fired; });
  timers.Cancel();
  auto late = timers.BindWeak([&] { fired += 10; });
  early();
  late();
  // Only the late callback ran. Had the early one run too, the sum would be 11.
  EXPECT_EQ(fired, 10);
}

TEST(WeakCallback, ACopiedObjectHasItsOwnFlag) {
  auto original = std::make_unique<Window>();
  auto callback = original->BindWeak([] { return 1; });
  Window copy = *original;
  original.reset();
  EXPECT_EQ(callback(), 0) << "the copy does not keep the original's callbacks alive";
  EXPECT_EQ(copy.BindWeak([] { return 1; })(), 1);
}

TEST(WeakCallback, APostedCallbackNeverRunsAfterItsOwnerIsGone) {
  HookedThread ui;
  ASSERT_TRUE(ui.Start());
  auto window = std::make_unique<Window>();
  int clicks = 0;
  auto click = window->BindWeak([&clicks] { ++clicks; });
  auto proxy = ui.loop_proxy();
  proxy->PostTask(click);
  // Placed between the two clicks, so the first finds its owner alive and the second does not.
  proxy->PostTask([&] { window.reset(); });  // windows die on their own thread
  proxy->PostTask(click);
  // Queued behind the three tasks, so when it returns they have all been processed and clicks can
  // be read.
  RunOn(ui, [] {});
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(clicks, 1);
}

// The thread's own tasks bind callbacks to the thread object while Stop, on another thread,
// binds the quit task to the same flag.
class BindingThread : public HookedThread {
 public:
  void BindInALoop() {
    loop_proxy()->PostTask([this] {
      // Each pass binds a callback and calls it at once, so the flag is in use for a long stretch
      // while Stop binds to it.
      for (int i = 0; i < 2000; ++i) BindWeak([] {})();
      zbase::WeakCallback<zbase::Task> again = BindWeak([] {});
      loop_proxy()->PostTask(again);
    });
  }
};

TEST(WeakCallback, TheFlagOfAStoppingThreadIsSafeToShare) {
  for (int round = 0; round < 20; ++round) {
    BindingThread thread;
    ASSERT_TRUE(thread.Start());
    thread.BindInALoop();
    thread.Stop();
  }
}

}  // namespace
