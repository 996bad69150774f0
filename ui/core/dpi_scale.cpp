/*
 * Scales pixel values with MulDiv, which rounds to the nearest integer, and passes them through
 * unchanged while scaling is off or at 100 %. Also answers the Windows version question for the
 * framework.
 */
#include "ui/core/dpi_scale.h"

namespace ui {

DpiScale& DpiScale::Instance() {
  static DpiScale instance;
  return instance;
}

int DpiScale::ScaleInt(int value) const { return Scales() ? MulDiv(value, percent_, 100) : value; }

void DpiScale::ScaleRect(RECT& rect) const {
  if (!Scales()) return;
  // Scaling the size on its own keeps equal widths equal wherever they lie: at 150 %, left 1 and
  // right 4 give width 5, left 2 and right 7, where scaling the right edge directly would give 6.
  const int width = MulDiv(rect.right - rect.left, percent_, 100);
  const int height = MulDiv(rect.bottom - rect.top, percent_, 100);
  rect.left = MulDiv(rect.left, percent_, 100);
  rect.top = MulDiv(rect.top, percent_, 100);
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
}

void DpiScale::ScalePoint(POINT& point) const {
  point.x = ScaleInt(point.x);
  point.y = ScaleInt(point.y);
}

void DpiScale::ScaleSize(SIZE& size) const {
  size.cx = ScaleInt(size.cx);
  size.cy = ScaleInt(size.cy);
}

bool IsWindowsVersionAtLeast(unsigned short minor) {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  info.dwMajorVersion = 6;
  info.dwMinorVersion = minor;
  info.wServicePackMajor = 0;
  ULONGLONG mask = 0;
  mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  // The major version is compared first, so 10.0 passes for any minor asked for.
  return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
}

}  // namespace ui
