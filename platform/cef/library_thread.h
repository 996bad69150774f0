// One of the library's own threads (TID_UI, TID_IO, TID_RENDERER): a plain task queue that
// runs posted work in order until it is stopped.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "include/cef_types.h"

namespace cefstub {

class LibraryThread {
 public:
  LibraryThread(CefThreadId id, std::string name);
  ~LibraryThread();
  LibraryThread(const LibraryThread&) = delete;
  LibraryThread& operator=(const LibraryThread&) = delete;

  void Start();
  // Runs what is queued, then ends the thread and joins it. Tasks posted afterwards are
  // dropped. Not on the thread itself.
  void Stop();

  // False when the thread does not run; the task is then destroyed unrun.
  bool Post(std::function<void()> task);
  bool IsCurrent() const;
  CefThreadId id() const { return id_; }

  // The library thread the caller runs on, or null.
  static LibraryThread* Current();

 private:
  void Run();

  const CefThreadId id_;
  const std::string name_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool accepting_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace cefstub
