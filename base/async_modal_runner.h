// The modal-dialog runner: one short-lived thread per blocking dialog.
//
// `zav_comp::AsyncModalRunnerManager::StartModal` starts an `AsyncModalRunner` thread that runs
// the dialog's modal loop and keeps the runner while the dialog is open; once the dialog has
// returned, the runner tells the manager, which removes it on the UI thread (joining its
// finishing thread). At exit `CancelAll` ends every dialog still open: it posts WM_QUIT to each
// runner thread, which ends the modal loop there, and joins the threads. The UI thread calls
// `CancelOpenDialogs` before it shuts the UI framework down, so that no dialog window and no
// runner thread outlives the framework or the end of the entry point.
//
// Threads: StartModal and RemoveRunner run on the UI thread, CancelAll at exit; a runner's Run
// and the manager's OnRunnerDone run on the runner's thread. `lock` guards the list.
#pragma once

#include <windows.h>

#include <atomic>
#include <list>
#include <memory>

#include "base/lock.h"
#include "base/modal_wnd_base.h"
#include "base/thread.h"
#include "base/weak_callback.h"

namespace zav_comp {

class AsyncModalRunner : public zbase::Thread, public std::enable_shared_from_this<AsyncModalRunner> {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // The runner's dialog has returned; called on the runner's thread.
    virtual void OnRunnerDone(AsyncModalRunner* runner) = 0;
  };

  explicit AsyncModalRunner(Delegate* delegate);
  // Ends a modal loop that is still open (WM_QUIT), joins the thread, then deletes the dialog.
  ~AsyncModalRunner() override;

  // Takes the dialog, deleting one held before. Before the thread is launched.
  void SetDialog(std::unique_ptr<ModalWndBase> dialog);
  // Launches the thread and waits until it runs (not for the dialog). False when the thread
  // could not be started.
  bool Start();
  // Posts WM_QUIT to the runner's thread once: a modal loop there ends.
  void PostQuit();

  bool started() const { return started_.load(); }

 protected:
  // Signals that the thread runs, runs the dialog, tells the delegate.
  void Run() override;

 private:
  std::atomic<bool> started_{false};
  std::atomic<bool> quitPosted_{false};
  Delegate* delegate_;
  HANDLE startedEvent_;
  std::unique_ptr<ModalWndBase> dialog_;
};

class AsyncModalRunnerManager : public AsyncModalRunner::Delegate, public zbase::SupportWeakCallback {
 public:
  // The process's manager, created on first use.
  static AsyncModalRunnerManager& Instance();
  // CancelAll on the process's manager when one was created; a run that never opened a dialog
  // creates none here.
  static void CancelOpenDialogs();

  AsyncModalRunnerManager() = default;
  // Cancels every runner still open.
  ~AsyncModalRunnerManager() override;
  AsyncModalRunnerManager(const AsyncModalRunnerManager&) = delete;
  AsyncModalRunnerManager& operator=(const AsyncModalRunnerManager&) = delete;

  // Runs the dialog on a runner thread of its own; the caller does not wait for the dialog.
  // False for a null dialog (no thread is made) and when the thread could not be started (the
  // dialog is then never shown; the runner stays listed until CancelAll).
  bool StartModal(std::unique_ptr<ModalWndBase> dialog);
  // Ends every open dialog's modal loop and joins its thread; the list is empty afterwards.
  void CancelAll();

  // The runners listed now (tests).
  size_t RunnerCount();

 private:
  void OnRunnerDone(AsyncModalRunner* runner) override;
  // On the UI thread: drops the runner from the list, destroying it with its last reference.
  void RemoveRunner(const std::weak_ptr<AsyncModalRunner>& runner);

  zbase::Lock lock_;
  std::list<std::shared_ptr<AsyncModalRunner>> runners_;
};

}  // namespace zav_comp
