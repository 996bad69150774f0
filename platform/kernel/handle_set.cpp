/*
 * Resolves the handles of one wait into owned objects, then answers from that array, without going
 * back to the handle table, whether the wait is satisfied.
 */
#include "platform/kernel/handle_set.h"

namespace platform {

bool HandleSet::LookUp(std::span<const HANDLE> handles, size_t limit) {
  if (handles.size() > limit) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  for (size_t i = 0; i < handles.size(); ++i) {
    objects_[i] = LookUpHandleAs<WaitableObject>(handles[i]);
    if (!objects_[i]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    sources_[i] = objects_[i].get();
  }
  // Set only after every slot is filled, so a failed lookup leaves a fresh set empty.
  size_ = handles.size();
  return true;
}

size_t HandleSet::FirstSignalled() const {
  for (size_t i = 0; i < size_; ++i) {
    if (objects_[i]->IsSignalled()) return i;
  }
  return size_;
}

bool HandleSet::AllSignalled() const {
  for (size_t i = 0; i < size_; ++i) {
    if (!objects_[i]->IsSignalled()) return false;
  }
  return true;
}

}  // namespace platform
