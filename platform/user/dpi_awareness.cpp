// DPI awareness: SetProcessDPIAware, and the run-time-only SetProcessDpiAwarenessInternal and
// GetDpiForMonitorInternal.
#include "platform/user/dpi_awareness.h"

#include <algorithm>
#include <atomic>

#include "platform/user/monitor_layout.h"

namespace platform::user {
namespace {

constexpr int kUnaware = 0;
constexpr int kSystemAware = 1;
constexpr int kPerMonitorAware = 2;
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005L);

// -1 until the process chose.
std::atomic<int> g_awareness{-1};

}  // namespace

// The unset value -1 reads as 0, unaware, yet the process can still make its choice.
int ProcessDpiAwareness() { return std::max(g_awareness.load(), kUnaware); }

void ResetDpiAwareness() { g_awareness = -1; }

HRESULT WINAPI SetProcessDpiAwarenessInternal(int awareness) {
  if (awareness < kUnaware || awareness > kPerMonitorAware) return E_INVALIDARG;
  int unset = -1;
  // Only the first choice succeeds, even between threads, because the exchange requires -1.
  // Choosing 0 uses up the choice as well: a later call with 2 gets kAccessDenied.
  return g_awareness.compare_exchange_strong(unset, awareness) ? S_OK : kAccessDenied;
}

BOOL WINAPI GetDpiForMonitorInternal(HMONITOR monitor, UINT, UINT* dpiX, UINT* dpiY) {
  std::optional<size_t> index = MonitorIndex(monitor);
  // Checked before any output is written, so a failed call leaves both values as they were.
  if (!index || !dpiX || !dpiY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An unaware process keeps this value whatever the monitor's real DPI is.
  UINT dpi = 96;
  if (ProcessDpiAwareness() == kPerMonitorAware) dpi = Monitors()[*index].dpi;
  if (ProcessDpiAwareness() == kSystemAware) dpi = SystemDpi();
  *dpiX = *dpiY = dpi;
  return TRUE;
}

}  // namespace platform::user

BOOL WINAPI SetProcessDPIAware() {
  int unset = -1;
  // The result is ignored on purpose of the return value: an awareness chosen earlier stays, and
  // the caller still gets TRUE.
  platform::user::g_awareness.compare_exchange_strong(unset, platform::user::kSystemAware);
  return TRUE;
}
