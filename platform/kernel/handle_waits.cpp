// Closing handles and waiting on them: CloseHandle, WaitForSingleObject, WaitForMultipleObjects.
#include <windows.h>

#include <array>

#include "platform/kernel/wait.h"

namespace platform {
namespace {

DWORD WaitForObjects(std::span<const HANDLE> handles, bool waitAll, DWORD milliseconds) {
  if (handles.empty() || handles.size() > MAXIMUM_WAIT_OBJECTS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // The objects are held for the whole wait, so closing a handle meanwhile does not free them.
  std::array<std::shared_ptr<WaitableObject>, MAXIMUM_WAIT_OBJECTS> objects;
  std::array<WaitSource*, MAXIMUM_WAIT_OBJECTS> sources;
  for (size_t i = 0; i < handles.size(); ++i) {
    objects[i] = LookUpHandleAs<WaitableObject>(handles[i]);
    if (!objects[i]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    sources[i] = objects[i].get();
  }
  std::span<const std::shared_ptr<WaitableObject>> waited(objects.data(), handles.size());

  auto firstSignalled = [&]() -> size_t {
    for (size_t i = 0; i < waited.size(); ++i) {
      if (waited[i]->IsSignalled()) return i;
    }
    return waited.size();
  };
  auto allSignalled = [&] {
    for (const auto& object : waited) {
      if (!object->IsSignalled()) return false;
    }
    return true;
  };
  auto satisfied = [&] { return waitAll ? allSignalled() : firstSignalled() < waited.size(); };

  KernelLock lock = LockKernel();
  WaitEnd end = WaitUntil(lock, std::span(sources.data(), handles.size()),
                          DeadlineAfter(milliseconds), satisfied);
  if (end == WaitEnd::kDeadlinePassed) return WAIT_TIMEOUT;
  if (waitAll) {
    for (const auto& object : waited) object->Consume();
    return WAIT_OBJECT_0;
  }
  size_t index = firstSignalled();
  waited[index]->Consume();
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
