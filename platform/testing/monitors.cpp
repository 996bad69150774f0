/*
 * Swaps the desktop's monitor layout for a scope and passes DPI awareness queries on, converting
 * between the test's Monitor and the user layer's MonitorSpec.
 */
#include "platform/testing/monitors.h"

#include "platform/user/dpi_awareness.h"
#include "platform/user/monitor_layout.h"

namespace platform::testing {
namespace {

std::vector<user::MonitorSpec> ToSpecs(const std::vector<Monitor>& monitors) {
  std::vector<user::MonitorSpec> specs;
  for (const Monitor& m : monitors) specs.push_back({m.area, m.work, m.dpi});
  return specs;
}

}  // namespace

ScopedMonitors::ScopedMonitors(std::vector<Monitor> monitors) {
  // The current layout has to be saved before SetMonitors replaces it; the destructor puts back
  // the whole list, order included.
  for (const user::MonitorSpec& m : user::Monitors()) previous_.push_back({m.area, m.work, m.dpi});
  user::SetMonitors(ToSpecs(monitors));
}

ScopedMonitors::~ScopedMonitors() { user::SetMonitors(ToSpecs(previous_)); }

int ProcessDpiAwareness() { return user::ProcessDpiAwareness(); }

void ResetDpiAwareness() { user::ResetDpiAwareness(); }

}  // namespace platform::testing
