// The process's display scale in percent. Configured pixel values (sizes, margins, font
// sizes, insets) are multiplied by it when they are stored, so layouts written for 96 DPI keep
// their proportions. 100 % and disabled until the process is made DPI-aware at start-up;
// while disabled every value passes unchanged. UI thread only.
#pragma once

#include <windows.h>

namespace ui {

class DpiScale {
 public:
  static DpiScale& Instance();

  int Percent() const { return percent_; }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  void SetPercent(int percent) { percent_ = percent; }
  // The percent for a screen DPI: MulDiv(dpi, 100, 96) (120 gives 125, 144 gives 150).
  void SetDpi(int dpi) { percent_ = MulDiv(dpi, 100, 96); }

  // MulDiv(value, percent, 100) when enabled and not 100 %, else the value.
  int ScaleInt(int value) const;
  // Size first, then origin: width and height are scaled, left and top are scaled, and right
  // and bottom follow from them.
  void ScaleRect(RECT& rect) const;
  void ScalePoint(POINT& point) const;
  void ScaleSize(SIZE& size) const;

 private:
  bool Scales() const { return enabled_ && percent_ != 100; }

  int percent_ = 100;
  bool enabled_ = false;
};

// Whether Windows is at least 6.minor with service pack 0 (0 is Vista, 2 Windows 8): decides
// which system functions the framework may use.
bool IsWindowsVersionAtLeast(unsigned short minor);

}  // namespace ui
