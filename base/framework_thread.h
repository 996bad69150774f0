// A thread that owns a task loop: it makes the loop, runs the start-up hook Init, runs the
// loop until it is told to quit, runs the clean-up hook CleanUp and destroys the loop (pending
// tasks are destroyed without running).
//
// Threads: Start, Stop and the destructor are called from another thread (the starter);
// Init, CleanUp and everything posted to the loop run on the thread itself. A subclass calls
// Stop in its own destructor, so that its hooks never run on a half-destroyed object.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "base/message_loop.h"
#include "base/thread.h"
#include "base/weak_callback.h"

namespace zbase {

class MessageDispatcher;
class MessageLoopFactory;
class MessageLoopProxy;

class FrameworkThread : public Thread, public virtual SupportWeakCallback {
 public:
  explicit FrameworkThread(std::string name);
  // Stops the thread (quit task, then the join).
  ~FrameworkThread() override;

  // Starts the thread with a loop of `kind` and returns once its Init has returned. False when
  // the thread is already running or could not be created.
  bool Start(MessageLoop::Kind kind = MessageLoop::kDefault,
             MessageDispatcher* dispatcher = nullptr);
  // Runs the thread's body on the calling thread; returns when the loop has ended and CleanUp
  // has run (the process's own thread becomes a framework thread this way).
  void RunOnCurrentThread(MessageLoop::Kind kind = MessageLoop::kDefault,
                          MessageDispatcher* dispatcher = nullptr);
  // Queues a quit behind the tasks already queued and waits for the thread's end. Nothing when
  // the thread is not running; called again, it only waits. Called on the thread itself, it
  // queues the quit without waiting for its own end.
  void Stop();

  // On a framework thread: ends its current loop run once the ready tasks have run.
  static void QuitCurrentLoop();

  // The factory of the loop for kind kCustom. Before Start.
  void SetLoopFactory(std::shared_ptr<MessageLoopFactory> factory);

  // The proxy of the thread's loop while the loop exists, else null. Any thread.
  std::shared_ptr<MessageLoopProxy> loop_proxy() const;
  const std::string& name() const { return name_; }
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }

 protected:
  // Start-up hook: the loop exists; register the thread's identifier and build its objects.
  virtual void Init() {}
  // Clean-up hook: the loop has ended; unregister and release what Init built.
  virtual void CleanUp() {}

  // The thread's loop; on the thread, between the loop's creation and its destruction.
  MessageLoop* loop() const { return loop_.get(); }

 private:
  void Run() override;
  std::unique_ptr<MessageLoop> CreateLoop();

  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  MessageLoop::Kind kind_ = MessageLoop::kDefault;
  std::unique_ptr<MessageLoop> loop_;
  std::shared_ptr<MessageLoopFactory> loopFactory_;
  MessageDispatcher* dispatcher_ = nullptr;
  HANDLE startedEvent_;  // auto-reset; signalled once Init has returned
  std::string name_;

  mutable std::mutex proxyLock_;
  std::shared_ptr<MessageLoopProxy> proxy_;  // the loop's proxy, for other threads
  std::mutex stopLock_;                      // one Stop at a time
};

}  // namespace zbase
