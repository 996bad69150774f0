/*
 * Hands icon queries to the window code; IconPixels returns its default empty Pixels when
 * IconImage fills in nothing.
 */
#include "platform/testing/icons.h"

#include "platform/user/icons.h"

namespace platform::testing {

HICON ShownIcon(HWND window, WPARAM which) { return user::WindowIcon(window, which); }

Pixels IconPixels(HICON icon) {
  Pixels pixels;
  user::IconImage(icon, pixels);
  return pixels;
}

}  // namespace platform::testing
