#include "platform/kernel/clock.h"

#include <atomic>
#include <mutex>

#include "platform/kernel/wait.h"

namespace platform {
namespace {

// Readers never lock: they see either mode with the value that mode reads, because each switch
// stores the new mode's value before it publishes the mode.
std::atomic<bool> g_manual{false};
std::atomic<uint64_t> g_manualNanos{0};
std::atomic<int64_t> g_realOffset{0};  // added to the host clock while the clock is real
std::mutex g_switchLock;               // orders the switches themselves

int64_t HostNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

uint64_t ClockNanos() {
  if (g_manual.load(std::memory_order_acquire)) {
    return g_manualNanos.load(std::memory_order_acquire);
  }
  return static_cast<uint64_t>(HostNanos() + g_realOffset.load(std::memory_order_acquire));
}

bool ClockIsManual() { return g_manual.load(std::memory_order_acquire); }

std::chrono::steady_clock::time_point HostTimeWhenClockReads(uint64_t clockNanos) {
  int64_t host = static_cast<int64_t>(clockNanos) - g_realOffset.load(std::memory_order_acquire);
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(host));
}

void SetManualClock(uint64_t nanos) {
  {
    std::lock_guard<std::mutex> guard(g_switchLock);
    g_manualNanos.store(nanos, std::memory_order_release);
    g_manual.store(true, std::memory_order_release);
  }
  NotifyClockChanged();
}

void AdvanceManualClock(uint64_t nanos) {
  g_manualNanos.fetch_add(nanos, std::memory_order_acq_rel);
  NotifyClockChanged();
}

void UseRealClock() {
  {
    std::lock_guard<std::mutex> guard(g_switchLock);
    if (!g_manual.load(std::memory_order_acquire)) return;
    int64_t reading = static_cast<int64_t>(g_manualNanos.load(std::memory_order_acquire));
    g_realOffset.store(reading - HostNanos(), std::memory_order_release);
    g_manual.store(false, std::memory_order_release);
  }
  NotifyClockChanged();
}

}  // namespace platform
