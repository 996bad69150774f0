// The download manager's clock: GetTickCount() reduced modulo 0x7fffffff, so a tick fits a
// signed 32-bit field. Tick values are compared by unsigned 32-bit differences, which stay
// right across the platform clock's wrap-around.
#pragma once

#include <windows.h>

#include <cstdint>

inline constexpr uint32_t kDownloadTickModulus = 0x7fffffff;

inline uint32_t DownloadTickNow() { return GetTickCount() % kDownloadTickModulus; }

// True when at least `millis` have passed from `since` to `now`.
inline bool TickElapsed(uint32_t now, uint32_t since, uint32_t millis) {
  return static_cast<uint32_t>(now - since) >= millis;
}
