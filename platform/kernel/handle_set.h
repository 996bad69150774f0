// The objects of a wait on handles (WaitForMultipleObjects, MsgWaitForMultipleObjectsEx),
// looked up once and held for the whole wait, so that closing a handle meanwhile does not
// free its object under the waiting thread.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <span>

#include "platform/kernel/wait.h"

namespace platform {

class HandleSet {
 public:
  // Looks up every handle; false, with the last error set, when one names no waitable object
  // or there are more than `limit`.
  bool LookUp(std::span<const HANDLE> handles, size_t limit = MAXIMUM_WAIT_OBJECTS);

  size_t size() const { return size_; }
  std::span<WaitSource* const> sources() const { return {sources_.data(), size_}; }

  // Under the kernel lock.
  // The first signalled object's index, size() when none is.
  size_t FirstSignalled() const;
  bool AllSignalled() const;
  // What a satisfied wait does to the object (an auto-reset event resets).
  void Consume(size_t index) { objects_[index]->Consume(); }

 private:
  std::array<std::shared_ptr<WaitableObject>, MAXIMUM_WAIT_OBJECTS> objects_;
  std::array<WaitSource*, MAXIMUM_WAIT_OBJECTS> sources_{};
  size_t size_ = 0;
};

}  // namespace platform
