/*
 * Checks how threads claim a numeric identifier under which other threads find their loop and post
 * tasks to it. Registration works on the calling thread, so the tests run it inside framework
 * threads through RunOn or onInit and do the lookups from outside. The last test lets one thread
 * look up and post without pause while short-lived threads take and release the same identifier.
 */
#include "base/thread_registry.h"

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "base/message_loop_proxy.h"
#include "tests/base/loop_test_support.h"

namespace {

using basetest::HookedThread;
using basetest::RunOn;

constexpr int32_t kTestId = 7;

TEST(ThreadRegistry, RegistrationRules) {
  EXPECT_FALSE(ThreadRegistry::Register(kTestId)) << "not a framework thread";
  EXPECT_FALSE(ThreadRegistry::Unregister());

  HookedThread holder;
  HookedThread other;
  ASSERT_TRUE(holder.Start());
  ASSERT_TRUE(other.Start());
  RunOn(holder, [] {
    EXPECT_FALSE(ThreadRegistry::Unregister()) << "never registered";
    EXPECT_FALSE(ThreadRegistry::Register(-1));
    EXPECT_EQ(ThreadRegistry::CurrentThreadId(), -1);
    EXPECT_TRUE(ThreadRegistry::Register(kTestId));
    // Registrations are counted: two successful calls here need two Unregister calls below before
    // the identifier is free.
    EXPECT_TRUE(ThreadRegistry::Register(kTestId)) << "again, counted";
    // The refused second identifier leaves the first in place, as the next line confirms.
    EXPECT_FALSE(ThreadRegistry::Register(kTestId + 1)) << "one identifier per thread";
    EXPECT_EQ(ThreadRegistry::CurrentThreadId(), kTestId);
  });
  RunOn(other, [] { EXPECT_FALSE(ThreadRegistry::Register(kTestId)) << "held by another thread"; });
  EXPECT_EQ(ThreadRegistry::FindLoopProxy(kTestId), holder.loop_proxy());

  RunOn(holder, [] { EXPECT_TRUE(ThreadRegistry::Unregister()); });
  EXPECT_NE(ThreadRegistry::FindLoopProxy(kTestId), nullptr) << "one registration is left";
  RunOn(holder, [] {
    EXPECT_TRUE(ThreadRegistry::Unregister());
    EXPECT_EQ(ThreadRegistry::CurrentThreadId(), -1);
  });
  EXPECT_EQ(ThreadRegistry::FindLoopProxy(kTestId), nullptr);
  RunOn(other, [] { EXPECT_TRUE(ThreadRegistry::Register(kTestId)) << "free again"; });
}

TEST(ThreadRegistry, PostsToAnIdentifierWithoutALoopAreDropped) {
  auto holding = std::make_shared<int>(0);
  bool ran = false;
  EXPECT_FALSE(ThreadRegistry::PostTask(kTestId, [holding, &ran] { ran = true; }));
  EXPECT_FALSE(ThreadRegistry::PostTaskAfter(
      kTestId, [holding, &ran] { ran = true; }, zbase::TimeDelta::FromMilliseconds(1)));
  // Only the local pointer is left, so both refused closures, which held copies, have already been
  // destroyed.
  EXPECT_EQ(holding.use_count(), 1);

  // A thread that ends still registered gives its identifier up with its loop.
  {
    HookedThread forgetful;
    // There is no matching Unregister on purpose: the end of the thread at the closing brace has
    // to release the identifier.
    forgetful.onInit = [] { ThreadRegistry::Register(kTestId); };
    ASSERT_TRUE(forgetful.Start());
    EXPECT_NE(ThreadRegistry::FindLoopProxy(kTestId), nullptr);
  }
  EXPECT_EQ(ThreadRegistry::FindLoopProxy(kTestId), nullptr);
  EXPECT_FALSE(ThreadRegistry::PostTask(kTestId, [holding, &ran] { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(ThreadRegistry, LookupsAreSafeWhileThreadsComeAndGo) {
  std::atomic<bool> done{false};
  std::atomic<int> delivered{0};
  HookedThread poster;
  ASSERT_TRUE(poster.Start());
  poster.loop_proxy()->PostTask([&] {
    // Mostly lookups; the occasional post stays far below what the target can run, so the
    // target's loop still goes idle and can end.
    for (int i = 0; !done; ++i) {
      if (i % 64 == 0) {
        ThreadRegistry::PostTask(kTestId, [&] { ++delivered; });
      } else {
        ThreadRegistry::FindLoopProxy(kTestId);
      }
    }
  });
  for (int round = 0; round < 50; ++round) {
    HookedThread target;
    target.onInit = [] { ThreadRegistry::Register(kTestId); };
    target.onCleanUp = [] { ThreadRegistry::Unregister(); };
    ASSERT_TRUE(target.Start());
    // An empty round trip makes each target run at least one task while the poster is busy with
    // its identifier.
    RunOn(target, [] {});
  }
  // The flag has to be set before Stop, because the poster's loop cannot finish while its one task
  // is still spinning.
  done = true;
  poster.Stop();
  EXPECT_EQ(ThreadRegistry::FindLoopProxy(kTestId), nullptr);
}

}  // namespace
