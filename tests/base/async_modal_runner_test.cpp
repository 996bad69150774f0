#include "base/async_modal_runner.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "base/thread_registry.h"
#include "tests/support/registered_thread.h"

namespace {

using testsupport::RegisteredThread;
using zav_comp::AsyncModalRunnerManager;

// Bounds the waits for another thread: ends as soon as the event is set.
constexpr DWORD kGenerousWaitMs = 60'000;

// What the dialogs of a test report, from whichever thread.
struct Journal {
  std::mutex lock;
  std::vector<int> results;          // in the order they arrived on the UI thread
  std::vector<DWORD> resultThreads;  // the thread each one arrived on
  std::vector<DWORD> deletionThreads;
  HANDLE resultArrived = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE dialogDeleted = CreateEventW(nullptr, FALSE, FALSE, nullptr);

  ~Journal() {
    CloseHandle(resultArrived);
    CloseHandle(dialogDeleted);
  }
};

// A dialog whose modal loop blocks until the test closes it (result 1) or its thread is told to
// quit (result 0), handling its thread's messages meanwhile, as the shell's picker does. Like
// the folder picker, it posts its result to the UI thread.
class BlockingDialog : public ModalWndBase {
 public:
  explicit BlockingDialog(Journal& journal) : journal_(journal), close_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~BlockingDialog() override {
    {
      std::lock_guard<std::mutex> guard(journal_.lock);
      journal_.deletionThreads.push_back(GetCurrentThreadId());
    }
    CloseHandle(close_);
    SetEvent(journal_.dialogDeleted);
  }

  // The user's close, from the test's thread.
  HANDLE close_event() const { return close_; }

  void RunModal() override {
    const int result = ModalLoop();
    Journal& journal = journal_;
    ThreadRegistry::FindLoopProxy(kMainThreadId)->PostTask([&journal, result] {
      std::lock_guard<std::mutex> guard(journal.lock);
      journal.results.push_back(result);
      journal.resultThreads.push_back(GetCurrentThreadId());
      SetEvent(journal.resultArrived);
    });
  }

 private:
  int ModalLoop() {
    for (;;) {
      const DWORD woke = MsgWaitForMultipleObjectsEx(1, &close_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      if (woke == WAIT_OBJECT_0) return 1;
      if (woke != WAIT_OBJECT_0 + 1) return -1;
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return 0;
      }
    }
  }

  Journal& journal_;
  HANDLE close_;
};

class AsyncModalRunnerTest : public testing::Test {
 protected:
  // Starts a dialog from the UI thread; the event that closes it.
  HANDLE StartDialog(AsyncModalRunnerManager& manager) {
    auto dialog = std::make_unique<BlockingDialog>(journal_);
    HANDLE close = dialog->close_event();
    bool started = false;
    ui_.RunAndWait([&] { started = manager.StartModal(std::move(dialog)); });
    EXPECT_TRUE(started);
    return close;
  }

  bool Wait(HANDLE event) { return WaitForSingleObject(event, kGenerousWaitMs) == WAIT_OBJECT_0; }

  std::vector<int> Results() {
    std::lock_guard<std::mutex> guard(journal_.lock);
    return journal_.results;
  }

  Journal journal_;
  RegisteredThread ui_{kMainThreadId, zbase::MessageLoop::kUI};
};

TEST_F(AsyncModalRunnerTest, ANullDialogStartsNothing) {
  AsyncModalRunnerManager manager;
  EXPECT_FALSE(manager.StartModal(nullptr));
  EXPECT_EQ(manager.RunnerCount(), 0u);
}

TEST_F(AsyncModalRunnerTest, ADialogBlocksItsOwnThreadWhileTheUiLoopGoesOnAndItsResultArrivesThere) {
  AsyncModalRunnerManager manager;
  HANDLE close = StartDialog(manager);

  // The dialog is open on its runner; the UI thread still runs what is posted to it.
  bool uiRan = false;
  ui_.RunAndWait([&] { uiRan = true; });
  EXPECT_TRUE(uiRan);
  EXPECT_EQ(manager.RunnerCount(), 1u);
  EXPECT_TRUE(Results().empty());

  SetEvent(close);
  ASSERT_TRUE(Wait(journal_.resultArrived));
  ASSERT_TRUE(Wait(journal_.dialogDeleted)) << "the runner is removed once its dialog returned";
  ui_.RunAndWait();
  EXPECT_EQ(Results(), std::vector<int>{1});
  EXPECT_EQ(journal_.resultThreads, std::vector<DWORD>{ui_.thread_id()});
  EXPECT_EQ(journal_.deletionThreads, std::vector<DWORD>{ui_.thread_id()}) << "removed on the UI thread";
  EXPECT_EQ(manager.RunnerCount(), 0u);
}

TEST_F(AsyncModalRunnerTest, TwoDialogsRunAtOnceAndClosingOneRemovesOnlyIt) {
  AsyncModalRunnerManager manager;
  HANDLE first = StartDialog(manager);
  HANDLE second = StartDialog(manager);
  EXPECT_EQ(manager.RunnerCount(), 2u);

  SetEvent(second);
  ASSERT_TRUE(Wait(journal_.dialogDeleted));
  ui_.RunAndWait();
  EXPECT_EQ(manager.RunnerCount(), 1u);
  EXPECT_EQ(Results(), std::vector<int>{1});

  SetEvent(first);
  ASSERT_TRUE(Wait(journal_.dialogDeleted));
  ui_.RunAndWait();
  EXPECT_EQ(manager.RunnerCount(), 0u);
  EXPECT_EQ(Results(), (std::vector<int>{1, 1}));
}

TEST_F(AsyncModalRunnerTest, CancelAllEndsTheOpenDialogsAndJoinsTheirThreads) {
  AsyncModalRunnerManager manager;
  StartDialog(manager);
  StartDialog(manager);

  // At exit: returns once both modal loops have ended and their threads are gone.
  manager.CancelAll();
  EXPECT_EQ(manager.RunnerCount(), 0u);
  {
    std::lock_guard<std::mutex> guard(journal_.lock);
    EXPECT_EQ(journal_.deletionThreads.size(), 2u) << "the dialogs are deleted after their threads ended";
  }
  ui_.RunAndWait();
  EXPECT_EQ(Results(), (std::vector<int>{0, 0})) << "each dialog saw the quit and reported a cancel";
}

// The UI thread's exit ends a dialog of the process's manager that is still open: its window and
// thread are gone before the UI framework shuts down, not only when static destructors run.
TEST_F(AsyncModalRunnerTest, CancelOpenDialogsEndsWhatTheProcessesManagerStillHasOpen) {
  AsyncModalRunnerManager::CancelOpenDialogs();  // nothing open: nothing happens
  StartDialog(AsyncModalRunnerManager::Instance());
  AsyncModalRunnerManager::CancelOpenDialogs();
  EXPECT_EQ(AsyncModalRunnerManager::Instance().RunnerCount(), 0u);
  {
    std::lock_guard<std::mutex> guard(journal_.lock);
    EXPECT_EQ(journal_.deletionThreads.size(), 1u) << "the dialog went with its thread";
  }
  ui_.RunAndWait();
  EXPECT_EQ(Results(), std::vector<int>{0});
}

TEST_F(AsyncModalRunnerTest, TheManagersEndCancelsWhatIsStillOpen) {
  {
    AsyncModalRunnerManager manager;
    StartDialog(manager);
  }
  ASSERT_TRUE(Wait(journal_.dialogDeleted));
  ui_.RunAndWait();
  EXPECT_EQ(Results(), std::vector<int>{0});
}

}  // namespace
