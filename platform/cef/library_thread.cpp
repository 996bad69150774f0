/*
 * Runs posted tasks one at a time, in posting order, on a thread of its own. Post and Stop change
 * the shared queue and flags under one lock and then wake Run, which gives the lock up while a
 * task runs, so a task may post more. Stop refuses new tasks, lets the queue drain and joins.
 */
#include "platform/cef/library_thread.h"

#include <pthread.h>

#include <utility>

namespace cefstub {
namespace {

thread_local LibraryThread* t_current = nullptr;

}  // namespace

LibraryThread::LibraryThread(CefThreadId id, std::string name) : id_(id), name_(std::move(name)) {}

LibraryThread::~LibraryThread() { Stop(); }

void LibraryThread::Start() {
  std::lock_guard<std::mutex> hold(lock_);
  if (thread_.joinable()) return;
  accepting_ = true;
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
}

void LibraryThread::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!thread_.joinable()) return;
    accepting_ = false;
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined without the lock, since Run needs it to finish the queue.
  thread_.join();
}

bool LibraryThread::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!accepting_) return false;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

bool LibraryThread::IsCurrent() const { return t_current == this; }

LibraryThread* LibraryThread::Current() { return t_current; }

void LibraryThread::Run() {
  // Linux takes at most 15 characters plus the terminating null and refuses a longer name.
  pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
  t_current = this;
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    wake_.wait(hold, [this] { return stopping_ || !tasks_.empty(); });
    // The queue is empty here only after a stop; queued tasks still run first.
    if (tasks_.empty()) break;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    hold.unlock();
    task();
    task = nullptr;  // what it held goes on this thread
    hold.lock();
  }
  t_current = nullptr;
}

}  // namespace cefstub
