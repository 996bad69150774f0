#include "platform/testing/icons.h"

#include "platform/user/icons.h"

namespace platform::testing {

HICON ShownIcon(HWND window, WPARAM which) { return user::WindowIcon(window, which); }

Pixels IconPixels(HICON icon) {
  user::IconPixels image;
  Pixels pixels;
  if (!user::IconImage(icon, image)) return pixels;
  pixels.width = image.width;
  pixels.height = image.height;
  pixels.argb = std::move(image.argb);
  return pixels;
}

}  // namespace platform::testing
