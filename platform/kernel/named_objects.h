// The names of kernel objects (semaphores, mutexes), shared by every process of the session.
//
// A name is a lock file in the session folder. Each process that holds an object of that name
// keeps the file open with a shared lock, so the name is in use exactly while some process
// holds it, and free again once the last holder closes it or ends: the lock goes with the
// file's last descriptor, whatever way the process ended. The creator writes the kind of
// object into the file, so that a name cannot be reused for another kind while it is held.
// Within one process, handles of one name share one object.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/kernel/handles.h"
#include "platform/kernel/unique_fd.h"

namespace platform {

enum class NamedKind : char { kSemaphore = 'S', kMutex = 'M' };

// Keeps a name held for the object that owns it; released with it.
class NameHold {
 public:
  NameHold() = default;
  explicit NameHold(UniqueFd lockFile) : lockFile_(std::move(lockFile)) {}
  NameHold(NameHold&&) = default;
  NameHold& operator=(NameHold&&) = default;
  ~NameHold();

 private:
  UniqueFd lockFile_;
};

// Builds this process's object for a name it does not hold yet (new, or held by another
// process).
using MakeNamedObject = std::function<std::shared_ptr<KernelObject>(NameHold hold)>;

enum class NameUse { kCreate, kOpenExisting };

// A handle to the object of `name` and `kind`, as CreateXxxW and OpenXxxW give it: with
// kCreate, a new object from `make` (last error ERROR_SUCCESS) or the existing one (last error
// ERROR_ALREADY_EXISTS); with kOpenExisting, only an existing one (else null with
// ERROR_FILE_NOT_FOUND). A name held by another kind of object gives null with
// ERROR_INVALID_HANDLE.
HANDLE HandleOfNamedObject(const std::wstring& name, NamedKind kind, NameUse use,
                           const MakeNamedObject& make);

}  // namespace platform
