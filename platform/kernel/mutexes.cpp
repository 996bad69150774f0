// Mutex objects: CreateMutexW, OpenMutexW. They mark that a program runs; nothing here waits on
// them.
#include <windows.h>

#include "platform/kernel/named_objects.h"

namespace platform {
namespace {

// A mutex here is only a NameHold wrapped in a kernel object, so its name stays taken for as long
// as the object lives. Named requests go through HandleOfNamedObject, which calls MakeMutex only
// when this process has no live object of that name; unnamed creation skips that lookup.
class MutexObject : public KernelObject {
 public:
  explicit MutexObject(NameHold name) : name_(std::move(name)) {}

 private:
  NameHold name_;
};

std::shared_ptr<KernelObject> MakeMutex(NameHold hold) {
  return std::make_shared<MutexObject>(std::move(hold));
}

}  // namespace
}  // namespace platform

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    // An empty hold has no lock file, so its destructor returns early.
    return platform::AddHandle(platform::MakeMutex(platform::NameHold()));
  }
  return platform::HandleOfNamedObject(name, platform::NamedKind::kMutex,
                                       platform::NameUse::kCreate, platform::MakeMutex);
}

HANDLE WINAPI OpenMutexW(DWORD, BOOL, LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return platform::HandleOfNamedObject(name, platform::NamedKind::kMutex,
                                       platform::NameUse::kOpenExisting, platform::MakeMutex);
}
