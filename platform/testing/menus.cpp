/*
 * Plays the user of a menu that another thread is tracking, through the state that thread's queue
 * points to. TrackedMenuOf copies that state and WaitForTrackedMenu polls it, while ChooseMenuItem
 * and DismissMenu both end the menu through EndMenu. The state is read and changed under the
 * kernel lock.
 */
#include "platform/testing/menus.h"

#include <thread>

#include "platform/kernel/wait.h"
#include "platform/user/menu_table.h"
#include "platform/user/thread_queue.h"

namespace platform::testing {
namespace {

// Ends the thread's menu with `choice` when `acceptable` agrees.
template <class Acceptable>
bool EndMenu(DWORD threadId, UINT_PTR choice, Acceptable acceptable) {
  auto queue = user::QueueOfThread(threadId);
  if (!queue) return false;
  KernelLock lock = LockKernel();
  user::TrackedMenuState* state = queue->trackedMenu;
  // A menu that has already ended refuses another answer, so the first choice stands. The
  // predicate runs with the kernel lock held.
  if (!state || state->ended || !acceptable(*state)) return false;
  state->ended = true;
  state->choice = choice;
  // Comes after both fields are set, so a woken waiter finds the choice together with the end.
  queue->NotifyWaiters();
  return true;
}

}  // namespace

std::optional<TrackedMenu> TrackedMenuOf(DWORD threadId) {
  auto queue = user::QueueOfThread(threadId);
  if (!queue) return std::nullopt;
  KernelLock lock = LockKernel();
  const user::TrackedMenuState* state = queue->trackedMenu;
  if (!state || state->ended) return std::nullopt;
  TrackedMenu menu{state->menu, state->owner, state->at, state->flags, {}};
  // Items are copied while the lock is held, so the result does not depend on the menu living on.
  // A menu whose items are not found is still returned, with an empty list.
  if (const auto* items = user::FindMenuItems(state->menu)) {
    for (const user::MenuItem& item : *items)
      menu.items.push_back({item.id, item.text, item.flags});
  }
  return menu;
}

std::optional<TrackedMenu> WaitForTrackedMenu(DWORD threadId, std::chrono::milliseconds bound) {
  auto giveUp = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (auto menu = TrackedMenuOf(threadId)) return menu;
    if (std::chrono::steady_clock::now() >= giveUp) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

bool ChooseMenuItem(DWORD threadId, UINT_PTR id) {
  return EndMenu(threadId, id, [id](const user::TrackedMenuState& state) {
    const auto* items = user::FindMenuItems(state.menu);
    if (!items) return false;
    for (const user::MenuItem& item : *items) {
      constexpr UINT kUnchoosable = MF_SEPARATOR | MF_GRAYED | MF_DISABLED;
      // An unchoosable item does not end the search; a later item with the same id can still
      // match.
      if (item.id == id && !(item.flags & kUnchoosable)) return true;
    }
    return false;
  });
}

bool DismissMenu(DWORD threadId) {
  return EndMenu(threadId, 0, [](const user::TrackedMenuState&) { return true; });
}

}  // namespace platform::testing
