#include "launcher/windows/window_icon.h"

namespace launcher {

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
    HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kWindowIconId), IMAGE_ICON, size.width,
                             size.height, LR_SHARED);
    if (icon) SendMessageW(window, WM_SETICON, size.which, reinterpret_cast<LPARAM>(icon));
  }
}

}  // namespace launcher
