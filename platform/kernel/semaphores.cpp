// Semaphore objects: CreateSemaphoreW, ReleaseSemaphore.
#include <windows.h>

#include "platform/kernel/named_objects.h"
#include "platform/kernel/wait.h"

namespace platform {
namespace {

// Keeps a count between zero and a fixed maximum, signalled while it is above zero.
// CreateSemaphoreW checks the range before any object exists, then builds one directly or through
// HandleOfNamedObject when there is a name. ReleaseSemaphore raises the count under the kernel
// lock and notifies waiters; Consume lowers it.
class SemaphoreObject : public WaitableObject {
 public:
  SemaphoreObject(LONG count, LONG maximum, NameHold name)
      : count_(count), maximum_(maximum), name_(std::move(name)) {}

  bool IsSignalled() const override { return count_ > 0; }
  // Does no check itself: the count must be above zero here, or it would turn negative.
  void Consume() override { --count_; }

  // False when the count would pass the maximum.
  bool Release(LONG by, LONG& previous) {
    KernelLock lock = LockKernel();
    // Subtracting avoids the overflow that count_ + by could cause. With maximum 5 and count 3,
    // releasing 2 succeeds, while releasing 3 fails and leaves the count at 3.
    if (by > maximum_ - count_) return false;
    previous = count_;
    count_ += by;
    NotifyWaiters();
    return true;
  }

 private:
  LONG count_;  // under the kernel lock
  const LONG maximum_;
  NameHold name_;
};

}  // namespace
}  // namespace platform

HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount,
                               LPCWSTR name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Captures the counts by reference, so it must not be called after this function returns.
  auto make = [&](platform::NameHold hold) -> std::shared_ptr<platform::KernelObject> {
    return std::make_shared<platform::SemaphoreObject>(initialCount, maximumCount,
                                                       std::move(hold));
  };
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return platform::AddHandle(make(platform::NameHold()));
  }
  return platform::HandleOfNamedObject(name, platform::NamedKind::kSemaphore,
                                       platform::NameUse::kCreate, make);
}

BOOL WINAPI ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount) {
  auto object = platform::LookUpHandleAs<platform::SemaphoreObject>(semaphore);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LONG previous = 0;
  if (!object->Release(releaseCount, previous)) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (previousCount) *previousCount = previous;
  return TRUE;
}
