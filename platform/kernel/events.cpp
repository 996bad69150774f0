// Event objects: CreateEventW, SetEvent, ResetEvent.
#include <windows.h>

#include "platform/kernel/wait.h"

namespace platform {
namespace {

class EventObject : public WaitableObject {
 public:
  EventObject(bool manualReset, bool signalled)
      : manualReset_(manualReset), signalled_(signalled) {}

  bool IsSignalled() const override { return signalled_; }
  void Consume() override {
    if (!manualReset_) signalled_ = false;
  }

  void Set() {
    KernelLock lock = LockKernel();
    signalled_ = true;
    NotifyWaiters();
  }
  void Reset() {
    KernelLock lock = LockKernel();
    signalled_ = false;
  }

 private:
  const bool manualReset_;
  bool signalled_;  // under the kernel lock
};

}  // namespace
}  // namespace platform

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState,
                           LPCWSTR name) {
  // Named events would be shared between processes; nothing here needs them.
  if (name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return platform::AddHandle(
      std::make_shared<platform::EventObject>(manualReset != FALSE, initialState != FALSE));
}

namespace {

// Applies `action` to the event a handle names; fails as Windows does for any other handle.
template <class Action>
BOOL ActOnEvent(HANDLE event, Action action) {
  auto object = platform::LookUpHandleAs<platform::EventObject>(event);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  action(*object);
  return TRUE;
}

}  // namespace

BOOL WINAPI SetEvent(HANDLE event) {
  return ActOnEvent(event, [](platform::EventObject& object) { object.Set(); });
}

BOOL WINAPI ResetEvent(HANDLE event) {
  return ActOnEvent(event, [](platform::EventObject& object) { object.Reset(); });
}
