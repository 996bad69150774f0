// Test control of the touch keyboard: whether its invocation object can be made, its window
// ("IPTip_Main_Window") in a given state, and what the program did to it.
#pragma once

#include <windows.h>

namespace platform::testing {

// While it lives, CoCreateInstance makes the invocation object only when `invocationObject`
// is set; the toggle count starts at 0. The keyboard window goes with the scope.
class ScopedTouchKeyboard {
 public:
  explicit ScopedTouchKeyboard(bool invocationObject);
  ~ScopedTouchKeyboard();

  ScopedTouchKeyboard(const ScopedTouchKeyboard&) = delete;
  ScopedTouchKeyboard& operator=(const ScopedTouchKeyboard&) = delete;

  // The keyboard window, made on the calling thread when there is none, shown or hidden and
  // enabled or disabled.
  static HWND ShowKeyboardWindow(bool visible, bool enabled);
  // A keyboard window exists, visible and enabled.
  static bool KeyboardShown();
  // How often the invocation object toggled the keyboard.
  static int Toggles();

 private:
  bool previous_ = false;
};

}  // namespace platform::testing
