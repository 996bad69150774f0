// Activation and keyboard focus: SetActiveWindow, GetActiveWindow, SetFocus, GetFocus.
#include "platform/user/activation.h"

#include "platform/user/desktop.h"
#include "platform/user/input_state.h"
#include "platform/user/thread_queue.h"
#include "platform/user/top_level_windows.h"
#include "platform/user/window_calls.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace platform::user {
namespace {

// A minimised window passes this test. Successor adds its own WS_MINIMIZE check for ordinary
// candidates, while an owner is accepted even when minimised.
bool CanBeActive(const WindowRecord& record) {
  return (record.style & WS_VISIBLE) && !(record.style & WS_DISABLED) && !record.destroying;
}

// The window to activate when `leaving` no longer can be: its owner, else the topmost other
// window of the thread that can be active. Under the kernel lock.
HWND Successor(HWND leaving) {
  auto record = FindWindowRecord(leaving);
  ThreadQueue& queue = CurrentQueue();
  if (record) {
    auto owner = FindWindowRecord(record->owner);
    if (owner && owner->queue.get() == &queue && CanBeActive(*owner)) return owner->handle;
  }
  for (HWND candidate : TopLevelOrder()) {
    auto other = FindWindowRecord(candidate);
    // The leaving window is skipped by handle because its record may still pass CanBeActive at
    // this point.
    if (candidate != leaving && other && other->queue.get() == &queue && CanBeActive(*other) &&
        !(other->style & WS_MINIMIZE)) {
      return candidate;
    }
  }
  return nullptr;
}

// Builds the wParam of WM_ACTIVATE: the low word says how, the high word is 1 for a minimised
// window. WA_CLICKACTIVE (2) on a minimised window gives 0x00010002.
WPARAM ActivateParam(WORD how, HWND window) {
  return MAKELONG(how, IsIconic(window) ? 1 : 0);
}

}  // namespace

// The kernel lock is held only in short scopes and released before each CallLocalProcedure, since
// a window procedure may call back into these functions. State read before a message is therefore
// looked up again after it. A null result means either a refusal or that no window was active.
HWND ActivateWindow(HWND window, WORD how) {
  ThreadQueue& queue = CurrentQueue();
  HWND previous;
  {
    KernelLock lock = LockKernel();
    if (window) {
      window = TopLevelAncestor(window);
      auto record = FindWindowRecord(window);
      if (!record || record->queue.get() != &queue || !record->IsTopLevel() ||
          (record->style & WS_DISABLED)) {
        return nullptr;
      }
    }
    previous = queue.active;
    if (previous == window) return previous;
  }
  if (previous) {
    // A window may refuse to look inactive, and so stay active.
    if (!CallLocalProcedure(previous, WM_NCACTIVATE, FALSE, 0) && IsWindow(previous) && window) {
      KernelLock lock = LockKernel();
      auto record = FindWindowRecord(previous);
      if (record && CanBeActive(*record)) return previous;
    }
    CallLocalProcedure(previous, WM_ACTIVATE, ActivateParam(WA_INACTIVE, previous),
                       reinterpret_cast<LPARAM>(window));
  }
  bool published = false;
  {
    KernelLock lock = LockKernel();
    // The handlers just called may have destroyed the window, in which case the thread is left
    // with no active window.
    auto record = FindWindowRecord(window);
    queue.active = record ? window : nullptr;
    if (record) {
      RaiseTopLevel(window);
      if (auto owner = FindWindowRecord(record->owner)) owner->lastActivePopup = window;
      Input().keyboardQueue = record->queue;
      published = record->IsTopLevel();
    }
  }
  if (published) BringToForeground(window);
  if (window) {
    CallLocalProcedure(window, WM_NCACTIVATE, TRUE, 0);
    CallLocalProcedure(window, WM_ACTIVATE, ActivateParam(how, window),
                       reinterpret_cast<LPARAM>(previous));
  }
  // The focus stays within the active window: one the activation did not move there is lost.
  bool focusOutside;
  {
    KernelLock lock = LockKernel();
    // With no active window, any focus counts as outside. If the focus is in a child of A and B is
    // activated, it is dropped unless a handler of B has already moved it into B.
    focusOutside = queue.focus && (!queue.active || !IsSameOrDescendant(queue.focus, queue.active));
  }
  if (focusOutside) MoveFocus(nullptr);
  return previous;
}

HWND MoveFocus(HWND window) {
  ThreadQueue& queue = CurrentQueue();
  HWND topLevel = nullptr;
  {
    KernelLock lock = LockKernel();
    if (window) {
      // Walks up through the parents, so a disabled or dying ancestor blocks the focus as much as
      // the window itself does.
      for (auto record = FindWindowRecord(window); record;
           record = FindWindowRecord(record->parent)) {
        if (record->queue.get() != &queue || (record->style & WS_DISABLED) || record->destroying) {
          SetLastError(ERROR_ACCESS_DENIED);
          return nullptr;
        }
      }
      topLevel = TopLevelAncestor(window);
      if (queue.focus == window) return window;
    }
  }
  if (topLevel) {
    bool active;
    {
      KernelLock lock = LockKernel();
      active = queue.active == topLevel;
    }
    if (!active) ActivateWindow(topLevel, WA_ACTIVE);
  }
  HWND previous;
  {
    KernelLock lock = LockKernel();
    // Read only after the activation, whose handlers may have moved the focus themselves, even to
    // this very window.
    previous = queue.focus;
    if (previous == window) return previous;
  }
  // queue.focus still names the old window during this message, so GetFocus in its handler returns
  // that window.
  if (previous) CallLocalProcedure(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  {
    KernelLock lock = LockKernel();
    if (window && !FindWindowRecord(window)) return previous;
    queue.focus = window;
  }
  if (window) CallLocalProcedure(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

void WindowLeaving(HWND window) {
  ThreadQueue& queue = CurrentQueue();
  bool wasActive;
  bool heldFocus;
  HWND next = nullptr;
  {
    KernelLock lock = LockKernel();
    wasActive = queue.active && queue.active == window;
    heldFocus = queue.focus && IsSameOrDescendant(queue.focus, window);
    if (wasActive) next = Successor(window);
  }
  if (wasActive) {
    // ActivateWindow ends by dropping a focus outside the new active window, so this path needs no
    // MoveFocus of its own.
    ActivateWindow(next, WA_ACTIVE);
    return;
  }
  if (heldFocus) MoveFocus(nullptr);
}

}  // namespace platform::user

HWND WINAPI SetActiveWindow(HWND window) {
  if (window) {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecord(window);
    if (!record || record->queue.get() != &user::CurrentQueue()) {
      // The error is set here because ActivateWindow refuses without setting one.
      SetLastError(record ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  return user::ActivateWindow(window, WA_ACTIVE);
}

HWND WINAPI GetActiveWindow() {
  user::ThreadQueue& queue = user::CurrentQueue();
  KernelLock lock = LockKernel();
  return queue.active;
}

// Only an unknown handle is rejected here; MoveFocus refuses disabled windows and those of other
// threads with ERROR_ACCESS_DENIED.
HWND WINAPI SetFocus(HWND window) {
  if (window) {
    KernelLock lock = LockKernel();
    if (!user::FindWindowRecord(window)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  return user::MoveFocus(window);
}

HWND WINAPI GetFocus() {
  user::ThreadQueue& queue = user::CurrentQueue();
  KernelLock lock = LockKernel();
  return queue.focus;
}
