// A span of time in microseconds, signed: delays and periods of posted tasks.
#pragma once

#include <compare>
#include <cstdint>

namespace zbase {

class TimeDelta {
 public:
  constexpr TimeDelta() = default;

  static constexpr TimeDelta FromMicroseconds(int64_t micros) { return TimeDelta(micros); }
  static constexpr TimeDelta FromMilliseconds(int64_t millis) { return TimeDelta(millis * 1000); }
  static constexpr TimeDelta FromSeconds(int64_t seconds) { return TimeDelta(seconds * 1000000); }

  constexpr int64_t InMicroseconds() const { return micros_; }
  constexpr bool IsZero() const { return micros_ == 0; }

  constexpr auto operator<=>(const TimeDelta&) const = default;

 private:
  constexpr explicit TimeDelta(int64_t micros) : micros_(micros) {}

  int64_t micros_ = 0;
};

}  // namespace zbase
