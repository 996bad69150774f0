// Work posted to the library's threads.
#pragma once

#include "include/cef_base.h"
#include "include/cef_types.h"

class CefTask : public virtual CefBase {
 public:
  virtual void Execute() = 0;
};

// Queues the task on the thread; false when the library does not run (the task is dropped).
bool CefPostTask(CefThreadId thread, CefRefPtr<CefTask> task);
bool CefCurrentlyOn(CefThreadId thread);
// The same question under the library's exported name.
int cef_currently_on(cef_thread_id_t thread);
