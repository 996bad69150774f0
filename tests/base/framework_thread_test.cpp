/*
 * Exercises the life of a thread that owns a message loop: start, init hook, tasks, clean-up hook,
 * join. Tests set the hooks on a HookedThread, start it, reach its loop through the proxy or
 * RunOn, and then stop it. Quitting from inside, running the loop on the calling thread and
 * supplying a custom loop are covered as well.
 */
#include "base/framework_thread.h"

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/message_loop_factory.h"
#include "base/message_loop_proxy.h"
#include "base/thread_registry.h"
#include "tests/base/loop_test_support.h"

namespace {

using basetest::HookedThread;
using basetest::Journal;
using basetest::RunOn;
using Entries = std::vector<std::string>;

TEST(FrameworkThread, StartReturnsAfterInitAndStopJoinsAfterTheQueuedTasksAndCleanUp) {
  HookedThread thread;
  // Plain variables: only Start's and Stop's hand-overs make these reads safe.
  bool initDone = false;
  bool cleanedUp = false;
  DWORD initThread = 0;
  Journal journal;
  // The hooks refer to local variables, so the thread must have ended before this test returns.
  thread.onInit = [&] {
    initDone = true;
    initThread = GetCurrentThreadId();
    journal.Add("init");
  };
  thread.onCleanUp = [&] {
    cleanedUp = true;
    journal.Add("clean-up");
  };
  ASSERT_TRUE(thread.Start());
  EXPECT_TRUE(initDone);
  EXPECT_EQ(initThread, thread.thread_id());
  EXPECT_NE(initThread, GetCurrentThreadId());
  EXPECT_FALSE(thread.Start()) << "already running";

  // The proxy is fetched before Stop because loop_proxy() returns null afterwards. Holding on to
  // it shows that a late post is refused with false.
  auto proxy = thread.loop_proxy();
  proxy->PostTask(journal.Record("queued 1"));
  proxy->PostTask(journal.Record("queued 2"));
  thread.Stop();
  EXPECT_TRUE(cleanedUp);
  // Stop does not drop what is already queued: both tasks run, and clean-up comes after them.
  EXPECT_EQ(journal.entries(), (Entries{"init", "queued 1", "queued 2", "clean-up"}));
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.loop_proxy(), nullptr);
  EXPECT_FALSE(proxy->PostTask([] {})) << "the loop is gone";
  thread.Stop();  // a second Stop has nothing left to do
}

TEST(FrameworkThread, StopOnAThreadNeverStartedDoesNothing) {
  HookedThread thread;
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
}

TEST(FrameworkThread, CanBeStartedAgainAfterStop) {
  HookedThread thread;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(thread.Start());
    bool ran = false;
    RunOn(thread, [&] { ran = true; });
    // The plain bool can be read here because RunOn comes back only when the task is done.
    EXPECT_TRUE(ran);
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
  }
}

TEST(FrameworkThread, QuitCurrentLoopFromATaskEndsTheRun) {
  HookedThread thread;
  std::atomic<bool> cleanedUp{false};
  thread.onCleanUp = [&] { cleanedUp = true; };
  ASSERT_TRUE(thread.Start());
  // QuitCurrentLoop acts on the loop of the calling thread, so it has to be posted there; called
  // here it would not reach this thread's loop.
  thread.loop_proxy()->PostTask([] { zbase::FrameworkThread::QuitCurrentLoop(); });
  thread.Stop();  // only joins: the loop has ended or ends by itself
  EXPECT_TRUE(cleanedUp);
}

TEST(FrameworkThread, StopCalledOnTheThreadItselfQuitsWithoutWaitingForItself) {
  HookedThread thread;
  ASSERT_TRUE(thread.Start());
  // A thread that joined itself would wait forever, so this Stop merely asks the loop to quit and
  // leaves the join to the outer Stop.
  RunOn(thread, [&] { thread.Stop(); });
  thread.Stop();  // from outside: joins the thread, which is ending
  EXPECT_FALSE(thread.IsRunning());
}

TEST(FrameworkThread, RunOnCurrentThreadRunsTheLoopHere) {
  HookedThread thread;
  Journal journal;
  DWORD here = GetCurrentThreadId();
  // RunOnCurrentThread blocks until the loop quits, so the work and the quit task must be queued
  // from the init hook. Registration comes first, because the posts are addressed by thread id.
  thread.onInit = [&] {
    EXPECT_EQ(GetCurrentThreadId(), here);
    ASSERT_TRUE(ThreadRegistry::Register(kMainThreadId));
    ThreadRegistry::PostTask(kMainThreadId, journal.Record("task"));
    ThreadRegistry::PostTask(kMainThreadId, [] { zbase::FrameworkThread::QuitCurrentLoop(); });
  };
  thread.onCleanUp = [&] {
    journal.Add("clean-up");
    ThreadRegistry::Unregister();
  };
  thread.RunOnCurrentThread();
  EXPECT_EQ(journal.entries(), (Entries{"task", "clean-up"}));
  EXPECT_EQ(zbase::MessageLoop::Current(), nullptr);
  EXPECT_EQ(ThreadRegistry::FindLoopProxy(kMainThreadId), nullptr);
}

// Adds nothing to the base class; its distinct type lets dynamic_cast tell which loop is running.
class CountingLoop : public zbase::MessageLoop {};

class CountingFactory : public zbase::MessageLoopFactory {
 public:
  std::unique_ptr<zbase::MessageLoop> CreateLoop() override {
    ++made;
    return std::make_unique<CountingLoop>();
  }
  // Atomic, so the test can read the count whichever thread calls CreateLoop.
  std::atomic<int> made{0};
};

TEST(FrameworkThread, ACustomKindThreadRunsTheLoopItsFactoryMakes) {
  HookedThread thread;
  auto factory = std::make_shared<CountingFactory>();
  // The factory must be in place before Start, which needs it to make a kCustom loop.
  thread.SetLoopFactory(factory);
  ASSERT_TRUE(thread.Start(zbase::MessageLoop::kCustom));
  bool isCustom = false;
  RunOn(thread,
        [&] { isCustom = dynamic_cast<CountingLoop*>(zbase::MessageLoop::Current()) != nullptr; });
  EXPECT_TRUE(isCustom);
  EXPECT_EQ(factory->made, 1);
}

}  // namespace
