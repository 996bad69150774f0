/*
 * Holds the desktop's one input state for the process and the small operations on it: turning a
 * key state into mouse-message flags, deciding whether a window may take input, and dropping a
 * window that is going away. Nothing here takes the kernel lock, so a caller that touches the
 * shared state must already hold it.
 */
#include "platform/user/input_state.h"

#include "platform/user/desktop.h"

namespace platform::user {

InputState& Input() {
  static auto* state = new InputState;  // used by threads that end after static destructors
  return *state;
}

WPARAM MouseKeyFlags(const KeyStates& keys) {
  auto down = [&](int key) { return (keys[key] & 0x80) != 0; };
  WPARAM flags = 0;
  if (down(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (down(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (down(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (down(VK_SHIFT)) flags |= MK_SHIFT;
  if (down(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

bool TakesInput(HWND window) {
  auto record = FindWindowRecord(window);
  if (!record) return false;
  // One hidden, disabled or dying ancestor refuses input for everything below it; the walk ends at
  // a parent that has no record.
  for (; record; record = FindWindowRecord(record->parent)) {
    if (record->destroying || !(record->style & WS_VISIBLE) || (record->style & WS_DISABLED)) {
      return false;
    }
  }
  return true;
}

void ForgetWindowInput(HWND window) {
  InputState& input = Input();
  if (input.capture == window) input.capture = nullptr;
  if (input.mouseWindow == window) {
    input.mouseWindow = nullptr;
    input.mouseHit = HTNOWHERE;
  }
  if (input.tracking.window == window) input.tracking = MouseTracking{};
  if (input.lastClick.window == window) input.lastClick = LastClick{};
  if (input.drag.window == window) input.drag = FrameDrag{};
  // Only the target is cleared: the contact keeps its entry, with its frame and its primary flag.
  for (auto& [id, contact] : input.pointers) {
    if (contact.target == window) contact.target = nullptr;
  }
}

}  // namespace platform::user
