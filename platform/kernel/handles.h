// The process's handle table: every HANDLE the kernel stand-in gives out names one
// KernelObject (a thread, an event, a file, a process, ...). Handles are never reused
// within a run, so a stale handle fails with ERROR_INVALID_HANDLE instead of reaching
// another object.
#pragma once

#include <windows.h>

#include <memory>

namespace platform {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Records the object and returns its new handle.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);

// The object a handle names, or null (the pseudo handles are not in the table).
std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookUpHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookUpHandle(handle));
}

// Drops the table's reference; false when the handle is not in the table.
bool RemoveHandle(HANDLE handle);

}  // namespace platform
