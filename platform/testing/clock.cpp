/*
 * Forwards to the platform clock in nanoseconds; the object stores no reading of its own.
 */
#include "platform/testing/clock.h"

#include "platform/kernel/clock.h"

namespace platform::testing {
namespace {

constexpr uint64_t kNanosPerMilli = 1'000'000;

}  // namespace

// Integer division drops what is below a millisecond: a reading of 5,700,000 ns gives 5 *
// 1,000,000 = 5,000,000 ns.
ManualClock::ManualClock() { SetManualClock(ClockNanos() / kNanosPerMilli * kNanosPerMilli); }

ManualClock::ManualClock(std::chrono::nanoseconds reading) {
  SetManualClock(static_cast<uint64_t>(reading.count()));
}

ManualClock::~ManualClock() { UseRealClock(); }

void ManualClock::Advance(std::chrono::nanoseconds by) {
  AdvanceManualClock(static_cast<uint64_t>(by.count()));
}

std::chrono::nanoseconds ManualClock::Now() const { return std::chrono::nanoseconds(ClockNanos()); }

}  // namespace platform::testing
