/*
 * Makes and drops the liveness flag under one lock.
 */
#include "base/weak_callback.h"

namespace zbase {

std::weak_ptr<WeakFlag> SupportWeakCallback::ShareWeakFlag() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!flag_) flag_ = std::make_shared<WeakFlag>();
  return flag_;
}

void SupportWeakCallback::ReleaseWeakFlag() {
  // Outlives the guard, so the flag's reference is dropped after unlocking.
  std::shared_ptr<WeakFlag> released;
  std::lock_guard<std::mutex> guard(lock_);
  released.swap(flag_);
}

}  // namespace zbase
