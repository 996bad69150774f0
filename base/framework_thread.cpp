/*
 * Runs a task loop on a thread of its own or, through RunOnCurrentThread, on the caller's. Both
 * ways lead to Run, which creates the loop, publishes its proxy under proxyLock_, calls Init, runs
 * the loop and then tears all this down in reverse order. Stop ends the loop from outside by
 * posting a quit through the published proxy, then joins.
 */
#include "base/framework_thread.h"

#include "base/message_loop_factory.h"
#include "base/message_loop_proxy.h"
#include "base/thread_local_record.h"
#include "base/thread_registry.h"

namespace zbase {

FrameworkThread::FrameworkThread(std::string name)
    : startedEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)), name_(std::move(name)) {}

FrameworkThread::~FrameworkThread() {
  Stop();
  CloseHandle(startedEvent_);
}

bool FrameworkThread::Start(MessageLoop::Kind kind, MessageDispatcher* dispatcher) {
  if (IsRunning()) return false;
  kind_ = kind;
  dispatcher_ = dispatcher;
  // Clears what an earlier Stop left; were it still set, the next Stop would post no quit and go
  // straight to Join with the loop still running.
  stopping_ = false;
  if (!Launch()) return false;
  WaitForSingleObject(startedEvent_, INFINITE);
  running_ = true;
  return true;
}

void FrameworkThread::RunOnCurrentThread(MessageLoop::Kind kind, MessageDispatcher* dispatcher) {
  kind_ = kind;
  dispatcher_ = dispatcher;
  stopping_ = false;
  running_ = true;
  Run();
  set_thread_id(0);
}

void FrameworkThread::Stop() {
  std::lock_guard<std::mutex> guard(stopLock_);
  if (!IsRunning()) return;
  if (!stopping_.exchange(true)) {
    // Top-level, so that the quit waits for the outermost run; bound to this thread object,
    // so that it lapses should the object be gone.
    if (std::shared_ptr<MessageLoopProxy> proxy = loop_proxy()) {
      proxy->PostTopLevelTask(BindWeak([] { QuitCurrentLoop(); }));
    }
  }
  // running_ stays true here, so that a later Stop from the starter still reaches Join.
  if (thread_id() == GetCurrentThreadId()) return;  // the thread cannot wait for its own end
  Join();
  running_ = false;
}

void FrameworkThread::QuitCurrentLoop() {
  if (MessageLoop* loop = MessageLoop::Current()) loop->QuitWhenIdle();
  if (ThreadLocalRecord* record = CurrentThreadRecord()) record->quitRequested = true;
}

void FrameworkThread::SetLoopFactory(std::shared_ptr<MessageLoopFactory> factory) {
  loopFactory_ = std::move(factory);
}

std::shared_ptr<MessageLoopProxy> FrameworkThread::loop_proxy() const {
  std::lock_guard<std::mutex> guard(proxyLock_);
  return proxy_;
}

void FrameworkThread::Run() {
  std::unique_ptr<ThreadLocalRecord> ownRecord;
  ThreadLocalRecord* record = CurrentThreadRecord();
  if (!record) {
    ownRecord = std::make_unique<ThreadLocalRecord>();
    ownRecord->thread = this;
    record = ownRecord.get();
    SetCurrentThreadRecord(record);
  }
  // A record that was already there may still carry the quit of an earlier run.
  record->quitRequested = false;
  set_thread_id(GetCurrentThreadId());

  loop_ = CreateLoop();
  {
    std::lock_guard<std::mutex> guard(proxyLock_);
    proxy_ = loop_->proxy();
  }
  Init();
  SetEvent(startedEvent_);

  loop_->Run(dispatcher_);

  CleanUp();
  // A thread that ends still registered would leave its identifier naming a dead loop.
  while (ThreadRegistry::Unregister()) {
  }
  {
    std::lock_guard<std::mutex> guard(proxyLock_);
    proxy_.reset();
  }
  loop_.reset();
  // Only a record made here is taken off the thread, since ownRecord frees it on return; one found
  // at entry stays.
  if (ownRecord) SetCurrentThreadRecord(nullptr);
}

std::unique_ptr<MessageLoop> FrameworkThread::CreateLoop() {
  // Without a factory, or when it returns null, kCustom too goes to CreateMessageLoop.
  if (kind_ == MessageLoop::kCustom && loopFactory_) {
    if (std::unique_ptr<MessageLoop> loop = loopFactory_->CreateLoop()) return loop;
  }
  return CreateMessageLoop(kind_);
}

}  // namespace zbase
