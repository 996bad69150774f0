#include "base/clock.h"

#include <windows.h>

#include <mmsystem.h>

#include "base/lock.h"

namespace zbase {
namespace {

struct WrapState {
  Lock lock;
  uint64_t wrapOffset = 0;  // milliseconds added for every wrap seen
  DWORD lastReading = 0;
};

WrapState& TheWrapState() {
  static WrapState* state = new WrapState;  // read by threads that outlive static destructors
  return *state;
}

}  // namespace

int64_t NowMicros() {
  WrapState& state = TheWrapState();
  AutoLock guard(state.lock);
  DWORD reading = timeGetTime();
  if (reading < state.lastReading) state.wrapOffset += uint64_t{1} << 32;
  state.lastReading = reading;
  return static_cast<int64_t>((reading + state.wrapOffset) * 1000);
}

}  // namespace zbase
