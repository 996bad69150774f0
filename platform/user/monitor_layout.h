// The monitors of the headless desktop and the sizes that follow from them. A test sets the
// layout (platform/testing/monitors.h); it lives in the session folder's "testing/monitors",
// so a process the test starts sees the same screens. Takes no lock.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

namespace platform::user {

struct MonitorSpec {
  RECT area = {};
  RECT work = {};
  UINT dpi = 96;
};

// The monitors, the primary one first; never empty.
std::vector<MonitorSpec> Monitors();
// Writes the layout for the session; an empty list goes back to the default one.
void SetMonitors(const std::vector<MonitorSpec>& monitors);

HMONITOR MonitorHandle(size_t index);
// The monitor's place in Monitors(), nullopt for a handle that names none now.
std::optional<size_t> MonitorIndex(HMONITOR monitor);

// The monitor `rect` overlaps most (ties: the first), nullopt when it overlaps none.
std::optional<size_t> MonitorOverlapping(const std::vector<MonitorSpec>& monitors,
                                         const RECT& rect);
// The monitor nearest to `rect` (a rectangle on one is at distance 0).
size_t MonitorNearest(const std::vector<MonitorSpec>& monitors, const RECT& rect);

// The primary monitor's DPI, which system metrics follow.
UINT SystemDpi();
// `pixels` at 96 DPI, at the system DPI.
int ScaledForSystem(int pixels);

}  // namespace platform::user
