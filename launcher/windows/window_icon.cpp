/*
 * Loads the emblem from the running executable's own resources, at the size each use needs, and
 * hands it to a window or to the caller.
 */
#include "launcher/windows/window_icon.h"

namespace launcher {
namespace {

HANDLE LoadEmblem(int width, int height) {
  return LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kWindowIconId), IMAGE_ICON, width, height, LR_SHARED);
}

}  // namespace

HICON SmallEmblem() {
  return static_cast<HICON>(LoadEmblem(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)));
}

void SetWindowIcons(HWND window) {
  const struct {
    WPARAM which;
    int width;
    int height;
  } sizes[] = {
      {ICON_BIG, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)},
      {ICON_SMALL, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)},
  };
  for (const auto& size : sizes) {
    HANDLE icon = LoadEmblem(size.width, size.height);
    // A failed load sends nothing: WM_SETICON with a null icon would take away the icon already
    // set.
    if (icon) SendMessageW(window, WM_SETICON, size.which, reinterpret_cast<LPARAM>(icon));
  }
}

}  // namespace launcher
