/*
 * Maps numeric ids to threads and their loop proxies, so that work can be posted to a thread by
 * id. A thread registers itself: the shared map, guarded by lock_, holds the entry, while its
 * thread-local record counts the registrations. Posting looks up the proxy under the lock and uses
 * it after the lock is released.
 */
#include "base/thread_registry.h"

#include "base/message_loop.h"
#include "base/message_loop_proxy.h"
#include "base/thread_local_record.h"

using zbase::MessageLoopProxy;
using zbase::Task;
using zbase::ThreadLocalRecord;
using zbase::TimeDelta;
using zbase::WeakCallback;

ThreadRegistry& ThreadRegistry::Instance() {
  // Never destroyed: threads may still post while static destructors run.
  static ThreadRegistry* registry = new ThreadRegistry;
  return *registry;
}

bool ThreadRegistry::Register(int32_t id) {
  ThreadLocalRecord* record = zbase::CurrentThreadRecord();
  zbase::MessageLoop* loop = zbase::MessageLoop::Current();
  if (id < 0 || !record || !loop) return false;
  // A thread holds one id at a time. It may register again under the same id, but must undo all
  // its registrations before taking another.
  if (record->registrations > 0 && record->registeredId != id) return false;

  ThreadRegistry& registry = Instance();
  zbase::AutoLock guard(registry.lock_);
  // try_emplace leaves an existing entry as it is. Such an entry is either this thread's own, from
  // an earlier call, or another thread's, which refuses the id.
  auto [it, inserted] = registry.threads_.try_emplace(id, Entry{record->thread, loop->proxy()});
  if (!inserted && it->second.thread != record->thread) return false;
  // Counted only after the checks above, so a refused call needs no Unregister.
  ++record->registrations;
  record->registeredId = id;
  return true;
}

bool ThreadRegistry::Unregister() {
  ThreadLocalRecord* record = zbase::CurrentThreadRecord();
  if (!record || record->registrations <= 0) return false;
  // After two registrations the first call here lowers the count from 2 to 1 and leaves the entry
  // in place; the second removes it.
  if (--record->registrations > 0) return true;

  ThreadRegistry& registry = Instance();
  std::shared_ptr<MessageLoopProxy> released;  // let go outside the lock
  {
    zbase::AutoLock guard(registry.lock_);
    auto it = registry.threads_.find(record->registeredId);
    if (it != registry.threads_.end()) {
      released = std::move(it->second.proxy);
      registry.threads_.erase(it);
    }
  }
  record->registeredId = -1;
  return true;
}

std::shared_ptr<MessageLoopProxy> ThreadRegistry::FindLoopProxy(int32_t id) {
  ThreadRegistry& registry = Instance();
  zbase::AutoLock guard(registry.lock_);
  auto it = registry.threads_.find(id);
  // The shared pointer is copied while the lock is held, so the proxy stays alive for the caller
  // even if the entry is erased right after.
  return it == registry.threads_.end() ? nullptr : it->second.proxy;
}

int32_t ThreadRegistry::CurrentThreadId() {
  ThreadLocalRecord* record = zbase::CurrentThreadRecord();
  return record ? record->registeredId : -1;
}

bool ThreadRegistry::PostTask(int32_t id, Task task) {
  // The thread may unregister or its loop may end after this lookup; the proxy then still exists,
  // and a post to an ended loop returns false.
  std::shared_ptr<MessageLoopProxy> proxy = FindLoopProxy(id);
  return proxy && proxy->PostTask(std::move(task));
}

bool ThreadRegistry::PostTaskAfter(int32_t id, Task task, TimeDelta delay) {
  std::shared_ptr<MessageLoopProxy> proxy = FindLoopProxy(id);
  return proxy && proxy->PostTaskAfter(std::move(task), delay);
}

bool ThreadRegistry::PostPeriodicTask(int32_t id, const WeakCallback<Task>& task, TimeDelta period,
                                      int32_t times) {
  std::shared_ptr<MessageLoopProxy> proxy = FindLoopProxy(id);
  if (!proxy) return false;
  // Only one step is queued at a time, and the first runs after one full period. As each step
  // posts its successor when its work is done, the running time of the task adds to the interval.
  return proxy->PostTaskAfter(
      [id, task, period, times] { RunPeriodicStep(id, task, period, times); }, period);
}

void ThreadRegistry::RunPeriodicStep(int32_t id, const WeakCallback<Task>& task, TimeDelta period,
                                     int32_t times) {
  if (task.Expired()) return;
  task();
  // Checked a second time because the task itself may have ended the life of its target.
  if (task.Expired()) return;
  // `times` counts the runs left; 1 was this one. Below 1 the series has no end.
  if (times == 1) return;
  // A count of 3 goes on as 2, then 1, and stops; 0 and negative counts go on as -1. The id is
  // looked up afresh for each step, so the series ends quietly once no thread holds it.
  PostPeriodicTask(id, task, period, times > 1 ? times - 1 : -1);
}
