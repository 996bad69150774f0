/*
 * Exercises the message loop on the test's own thread: tasks are posted first, one of them asks
 * the loop to quit when idle, and Run then drains the queue and returns. A journal records what
 * ran, so most checks compare one list for order. The tests cover immediate, delayed and top-level
 * tasks, calls made from inside a running task, and destruction with work still pending. A
 * scripted pump stands in for the usual one where a nested run is needed.
 */
#include "base/message_loop.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/message_loop_proxy.h"
#include "base/message_pump.h"
#include "platform/testing/clock.h"
#include "tests/base/loop_test_support.h"

namespace {

using basetest::Journal;
using zbase::MessageLoop;
using zbase::TimeDelta;
using Entries = std::vector<std::string>;

// The quit request comes up before the task that a posted, yet that task still runs, because
// quitting waits until no ready task is left. Posts through the proxy and through the loop share
// one order.
TEST(MessageLoop, ImmediateTasksRunInPostingOrderAndATaskPostedInsideRunsAfterTheQueue) {
  MessageLoop loop;
  Journal journal;
  loop.PostTask([&] {
    journal.Add("a");
    loop.PostTask(journal.Record("posted by a"));
  });
  loop.proxy()->PostTask(journal.Record("b"));
  loop.PostTask(zbase::Task());  // empty: runs as nothing
  loop.PostTask(journal.Record("c"));
  loop.PostTask([&] { loop.QuitWhenIdle(); });
  loop.Run();
  EXPECT_EQ(journal.entries(), (Entries{"a", "b", "c", "posted by a"}));
}

TEST(MessageLoop, QuitLetsEveryReadyTaskRunButNotTheDelayedOnes) {
  MessageLoop loop;
  Journal journal;
  // Still pending when Run returns; it is destroyed along with the loop and never reaches the
  // journal.
  loop.PostTaskAfter(journal.Record("in an hour"), TimeDelta::FromSeconds(3600));
  loop.PostTask([&] { loop.QuitWhenIdle(); });
  loop.PostTask(journal.Record("1"));
  loop.PostTask(journal.Record("2"));
  loop.PostTask(journal.Record("3"));
  loop.Run();
  EXPECT_EQ(journal.entries(), (Entries{"1", "2", "3"}));
}

TEST(MessageLoop, NoOtherTaskRunsInsideARunningTask) {
  MessageLoop loop;
  Journal journal;
  loop.PostTask([&] {
    loop.PostTask(journal.Record("later"));
    // A negative delay makes this task due already, so the refusal from RunDueTask below comes
    // from the running task and not from a lack of work.
    loop.PostTaskAfter(journal.Record("delayed, due"), TimeDelta::FromMicroseconds(-1));
    int64_t nextDue = 0;
    EXPECT_FALSE(loop.RunReadyTask());
    EXPECT_FALSE(loop.RunDueTask(nextDue));
    EXPECT_FALSE(loop.RunIdleTask());
    journal.Add("outer done");
  });
  loop.PostTask([&] { loop.QuitWhenIdle(); });
  loop.Run();
  EXPECT_EQ(journal.entries(), (Entries{"outer done", "later", "delayed, due"}));
}

// The negative delay puts the due time before the current one, so the task is ready to run even
// though the manual clock stands still.
TEST(MessageLoop, ProxyDelayOfZeroIsImmediateANegativeDelayIsDueAtOnce) {
  platform::testing::ManualClock clock;  // nothing may depend on time passing
  MessageLoop loop;
  Journal journal;
  auto proxy = loop.proxy();
  proxy->PostTaskAfter(journal.Record("negative delay"), TimeDelta::FromMilliseconds(-5));
  proxy->PostTaskAfter(journal.Record("zero delay"), TimeDelta());
  proxy->PostTask(journal.Record("immediate"));
  proxy->PostTask([&] { loop.QuitWhenIdle(); });
  loop.Run();
  // The first pass runs one ready task, then the due one: the task with delay 0 went ahead of
  // the delayed task posted before it, and the clock never moved.
  EXPECT_EQ(journal.entries(), (Entries{"zero delay", "negative delay", "immediate"}));
}

// Each task holds a copy of the shared pointer, so a use count back at 1 proves that all of them
// were destroyed. The flag and the pointer are declared outside the inner scope because the tasks
// still refer to them while the loop is being destroyed.
TEST(MessageLoop, ADestroyedLoopRunsNoneOfItsPendingTasksAndDestroysThemAll) {
  auto holding = std::make_shared<int>(0);
  bool ran = false;
  std::shared_ptr<zbase::MessageLoopProxy> proxy;
  {
    MessageLoop loop;
    proxy = loop.proxy();
    EXPECT_TRUE(proxy->IsOnLoopThread());
    auto task = [holding, &ran] { ran = true; };
    loop.PostTask(task);
    loop.PostTopLevelTask(task);
    loop.PostTaskAfter(task, TimeDelta::FromSeconds(10));
    // A task whose destruction posts another one: that one is destroyed too.
    class PostsWhenDestroyed {
     public:
      PostsWhenDestroyed(MessageLoop& loop, std::shared_ptr<int> holding, bool& ran)
          : loop_(loop), holding_(std::move(holding)), ran_(ran) {}
      // Runs while the loop is destroying its tasks, so the loop must still accept a post at that
      // point and keep clearing until nothing is left.
      ~PostsWhenDestroyed() {
        loop_.PostTask([holding = holding_, &ran = ran_] { ran = true; });
      }

     private:
      MessageLoop& loop_;
      std::shared_ptr<int> holding_;
      bool& ran_;
    };
    auto poster = std::make_shared<PostsWhenDestroyed>(loop, holding, ran);
    loop.PostTaskAfter([poster] {}, TimeDelta::FromSeconds(10));
    // The posted lambda now holds the last reference, so the object's destructor runs when the
    // loop destroys that task.
    poster.reset();
    EXPECT_EQ(MessageLoop::Current(), &loop);
  }
  EXPECT_EQ(MessageLoop::Current(), nullptr);
  EXPECT_FALSE(ran);
  EXPECT_EQ(holding.use_count(), 1) << "every task was destroyed";
  // The proxy outlives its loop and then answers every post with false.
  EXPECT_FALSE(proxy->PostTask([holding] {}));
  EXPECT_FALSE(proxy->PostTaskAfter([holding] {}, TimeDelta::FromMilliseconds(1)));
  EXPECT_FALSE(proxy->IsOnLoopThread());
  EXPECT_EQ(holding.use_count(), 1) << "a refused task is destroyed at once";
}

// A pump that plays a window-message loop: before each pass it may hand the thread to a
// "message handler" that enters a nested run, as a window procedure does.
class ScriptedPump : public zbase::MessagePump {
 public:
  std::function<void()> onFirstPass;

  // Run can be entered again from within itself. Each entry saves the quit flag, clears it for its
  // own loop and puts it back on leaving, so a Quit in the nested run ends that run alone.
  void Run(Delegate* delegate) override {
    bool quit = false;
    std::swap(quit, quit_);
    while (!quit_) {
      // The hook is emptied before it is called; otherwise the first pass of the nested run would
      // call it again and nest without end.
      if (auto handler = std::exchange(onFirstPass, nullptr)) handler();
      int64_t nextDue = 0;
      bool didWork = delegate->RunReadyTask();
      // The due task gets its turn even when a ready task has just run. Idle work comes only after
      // a pass in which neither did anything.
      didWork |= delegate->RunDueTask(nextDue);
      if (!didWork) delegate->RunIdleTask();
    }
    quit_ = quit;
  }
  void Quit() override { quit_ = true; }
  // This pump keeps polling and never sleeps, so wake-ups need no action.
  void Wake() override {}
  void WakeAt(const int64_t&) override {}

 private:
  bool quit_ = false;
};

class ScriptedLoop : public MessageLoop {
 public:
  explicit ScriptedLoop(std::shared_ptr<ScriptedPump> pump)
      : MessageLoop(kCustom, std::move(pump)) {}
};

// The top-level task is posted first but is held back while the nested run takes the nestable task
// and the quit request. It runs once the outer run has control again.
TEST(MessageLoop, TopLevelTasksWaitForTheOutermostRun) {
  auto pump = std::make_shared<ScriptedPump>();
  ScriptedLoop loop(pump);
  Journal journal;
  loop.PostTopLevelTask(journal.Record("top-level"));
  loop.PostTask(journal.Record("nestable"));
  loop.PostTask([&] { loop.QuitWhenIdle(); });  // ends the nested run
  pump->onFirstPass = [&] {
    journal.Add("nested run begins");
    loop.Run();
    journal.Add("nested run ends");
    // The first quit request was used up by the nested run, so the outer run needs one of its own.
    loop.PostTask([&] { loop.QuitWhenIdle(); });  // ends the outer run
  };
  loop.Run();
  EXPECT_EQ(journal.entries(),
            (Entries{"nested run begins", "nestable", "nested run ends", "top-level"}));
}

}  // namespace
