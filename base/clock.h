// The loop clock: microseconds on the multimedia clock (timeGetTime, 1 ms resolution), made
// 64-bit by counting the 32-bit clock's wrap-arounds, so due times keep their order across the
// wrap after 49.7 days. Readings from all threads are serialised by one lock so the wrap count
// stays consistent.
#pragma once

#include <cstdint>

namespace zbase {

int64_t NowMicros();

}  // namespace zbase
