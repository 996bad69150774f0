// Tasks that wait for something (a browser to be created) and run once when it happens.
// Add hands back a closure that takes the task back out; run after the list is gone, the
// closure does nothing.
//
// Threads: one thread only (the UI thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "base/weak_callback.h"

namespace zav_comp {

template <class Callback>
class UnregistedCallbackList : public virtual zbase::SupportWeakCallback {
 public:
  UnregistedCallbackList() {
    callbacks.max_load_factor(1.0f);
    callbacks.rehash(8);
  }

  // Keeps the task; the answer removes it again. Keys come from a counter, so no task is
  // ever turned away for a key another one holds.
  std::function<void()> Add(const Callback& callback) {
    const int32_t key = nextKey_++;
    callbacks.emplace(key, std::make_shared<Callback>(callback));
    return BindWeak([this, key] { callbacks.erase(key); });
  }

  // Runs every stored task once (in the map's order) and forgets them.
  void RunAll() {
    auto stored = std::move(callbacks);
    callbacks.clear();
    for (auto& [key, callback] : stored) (*callback)();
  }

  std::unordered_map<int32_t, std::shared_ptr<Callback>> callbacks;

 private:
  int32_t nextKey_ = 0;
};

}  // namespace zav_comp
