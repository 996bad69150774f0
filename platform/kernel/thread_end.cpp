/*
 * Keeps one process-wide list of functions, in the order they were added, and calls them on the
 * thread that runs RunThreadEndHooks.
 */
#include "platform/kernel/thread_end.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct Hooks {
  std::mutex lock;
  std::vector<void (*)()> hooks;
};

Hooks& TheHooks() {
  static auto* hooks = new Hooks;  // threads may end after static destructors
  return *hooks;
}

}  // namespace

void AddThreadEndHook(void (*hook)()) {
  Hooks& hooks = TheHooks();
  std::lock_guard<std::mutex> guard(hooks.lock);
  if (std::find(hooks.hooks.begin(), hooks.hooks.end(), hook) == hooks.hooks.end()) {
    hooks.hooks.push_back(hook);
  }
}

void RunThreadEndHooks() {
  std::vector<void (*)()> copy;
  {
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> guard(hooks.lock);
    copy = hooks.hooks;
  }
  // The lock is already released, so a hook may call AddThreadEndHook without deadlock; what it
  // adds takes part from the next run on.
  for (auto hook : copy) hook();
}

}  // namespace platform
