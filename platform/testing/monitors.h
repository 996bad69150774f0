// Test control of the screens: the monitors of the headless desktop, and the DPI awareness
// the process chose.
#pragma once

#include <windows.h>

#include <vector>

namespace platform::testing {

struct Monitor {
  RECT area = {};
  RECT work = {};  // the part the task bar leaves
  UINT dpi = 96;
};

// While it lives, the desktop has these monitors (in every process of the session), the
// first the primary one, whose area should start at (0, 0) as Windows' does. Scopes nest;
// each restores what was there before.
class ScopedMonitors {
 public:
  explicit ScopedMonitors(std::vector<Monitor> monitors);
  ~ScopedMonitors();

  ScopedMonitors(const ScopedMonitors&) = delete;
  ScopedMonitors& operator=(const ScopedMonitors&) = delete;

 private:
  std::vector<Monitor> previous_;
};

// 0: unaware, 1: system aware, 2: per-monitor aware.
int ProcessDpiAwareness();
// The process is unaware again, as a new process is.
void ResetDpiAwareness();

}  // namespace platform::testing
