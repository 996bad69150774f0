#include "base/async_modal_runner.h"

#include <atomic>
#include <utility>

#include "base/message_loop_proxy.h"
#include "base/thread_registry.h"

namespace zav_comp {

// ---- AsyncModalRunner

AsyncModalRunner::AsyncModalRunner(Delegate* delegate)
    : delegate_(delegate), startedEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

AsyncModalRunner::~AsyncModalRunner() {
  PostQuit();
  // The dialog may still be in its modal loop on the thread: it goes only once the thread has.
  Join();
  dialog_.reset();
  if (startedEvent_) CloseHandle(startedEvent_);
}

void AsyncModalRunner::SetDialog(std::unique_ptr<ModalWndBase> dialog) { dialog_ = std::move(dialog); }

bool AsyncModalRunner::Start() {
  if (!startedEvent_ || !Launch()) return false;
  started_ = WaitForSingleObject(startedEvent_, INFINITE) == WAIT_OBJECT_0;
  return started_;
}

void AsyncModalRunner::PostQuit() {
  if (!started_ || quitPosted_.exchange(true)) return;
  PostThreadMessageW(thread_id(), WM_QUIT, 0, 0);
}

void AsyncModalRunner::Run() {
  // The thread's message queue exists before anyone learns that the thread runs, so a quit
  // posted any time after StartModal reaches it, even before the dialog has opened.
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  SetEvent(startedEvent_);
  if (dialog_) dialog_->RunModal();
  if (delegate_) delegate_->OnRunnerDone(this);
}

// ---- AsyncModalRunnerManager

namespace {

// The process's manager once Instance has created it; null again once it is destroyed.
std::atomic<AsyncModalRunnerManager*> processManager{nullptr};

}  // namespace

AsyncModalRunnerManager& AsyncModalRunnerManager::Instance() {
  static AsyncModalRunnerManager manager;
  processManager = &manager;
  return manager;
}

void AsyncModalRunnerManager::CancelOpenDialogs() {
  if (AsyncModalRunnerManager* manager = processManager.load()) manager->CancelAll();
}

AsyncModalRunnerManager::~AsyncModalRunnerManager() {
  AsyncModalRunnerManager* self = this;
  processManager.compare_exchange_strong(self, nullptr);
  CancelAll();
}

bool AsyncModalRunnerManager::StartModal(std::unique_ptr<ModalWndBase> dialog) {
  if (!dialog) return false;
  auto runner = std::make_shared<AsyncModalRunner>(this);
  {
    zbase::AutoLock guard(lock_);
    runners_.push_back(runner);
  }
  runner->SetDialog(std::move(dialog));
  return runner->Start();
}

void AsyncModalRunnerManager::CancelAll() {
  std::list<std::shared_ptr<AsyncModalRunner>> taken;
  {
    zbase::AutoLock guard(lock_);
    taken.swap(runners_);
  }
  for (const auto& runner : taken) runner->PostQuit();
  for (const auto& runner : taken) runner->Join();
  // Runners whose last reference this was are destroyed here.
}

size_t AsyncModalRunnerManager::RunnerCount() {
  zbase::AutoLock guard(lock_);
  return runners_.size();
}

void AsyncModalRunnerManager::OnRunnerDone(AsyncModalRunner* runner) {
  std::shared_ptr<zbase::MessageLoopProxy> ui = ThreadRegistry::FindLoopProxy(kMainThreadId);
  if (!ui) return;
  std::weak_ptr<AsyncModalRunner> done = runner->weak_from_this();
  ui->PostTask(BindWeak([this, done] { RemoveRunner(done); }));
}

void AsyncModalRunnerManager::RemoveRunner(const std::weak_ptr<AsyncModalRunner>& runner) {
  // Both references end outside the lock: either may be the last one, whose release joins.
  const std::shared_ptr<AsyncModalRunner> target = runner.lock();
  std::shared_ptr<AsyncModalRunner> removed;
  {
    zbase::AutoLock guard(lock_);
    for (auto it = runners_.begin(); it != runners_.end(); ++it) {
      if (*it == target) {
        removed = std::move(*it);
        runners_.erase(it);
        break;
      }
    }
  }
}

}  // namespace zav_comp
