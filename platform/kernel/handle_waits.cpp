// Closing handles and waiting on them: CloseHandle, WaitForSingleObject, WaitForMultipleObjects.
#include <windows.h>

#include "platform/kernel/handle_set.h"

namespace platform {
namespace {

DWORD WaitForObjects(std::span<const HANDLE> handles, bool waitAll, DWORD milliseconds) {
  // An empty set has no sensible answer below: AllSignalled would be true at once, while 0 < 0
  // would keep a wait for any object from ever being satisfied.
  if (handles.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  HandleSet waited;
  if (!waited.LookUp(handles)) return WAIT_FAILED;

  auto satisfied = [&] {
    return waitAll ? waited.AllSignalled() : waited.FirstSignalled() < waited.size();
  };
  // Stays in scope to the end, because the signalled checks and Consume need the kernel lock.
  KernelLock lock = LockKernel();
  WaitEnd end = WaitUntil(lock, waited.sources(), DeadlineAfter(milliseconds), satisfied);
  if (end == WaitEnd::kDeadlinePassed) return WAIT_TIMEOUT;
  if (waitAll) {
    for (size_t i = 0; i < waited.size(); ++i) waited.Consume(i);
    return WAIT_OBJECT_0;
  }
  // The wait does not say which object ended it, so the lowest signalled index is taken: with 1
  // and 3 signalled, 1 is consumed and returned, and 3 is left as it is.
  size_t index = waited.FirstSignalled();
  waited.Consume(index);
  return WAIT_OBJECT_0 + static_cast<DWORD>(index);
}

}  // namespace
}  // namespace platform

BOOL WINAPI CloseHandle(HANDLE handle) {
  if (!platform::RemoveHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return platform::WaitForObjects(std::span(&handle, 1), false, milliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                    DWORD milliseconds) {
  if (!handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return platform::WaitForObjects(std::span(handles, count), waitAll != FALSE, milliseconds);
}
