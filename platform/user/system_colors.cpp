// GetSysColor: the colours of a default Windows 10 theme.
#include <windows.h>

DWORD WINAPI GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
      return 0x00FFFFFF;
    case COLOR_HIGHLIGHT:
      return 0x00D77800;  // blue 215, green 120, red 0
    case COLOR_GRAYTEXT:
      return 0x006D6D6D;
    case COLOR_WINDOWTEXT:
    default:
      return 0;
  }
}
